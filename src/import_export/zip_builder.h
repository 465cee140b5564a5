#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zorv {

// Writes a ZIP in memory, entry after entry in the order they are added (mode 0644, UTF-8
// names). Throws std::runtime_error when libzip fails, which only a lack of memory causes.
class ZipBuilder {
 public:
  ZipBuilder();
  ~ZipBuilder();
  ZipBuilder(const ZipBuilder&) = delete;
  ZipBuilder& operator=(const ZipBuilder&) = delete;

  // The bytes are copied. `deflate` false stores the entry as it is.
  void add(std::string_view name, std::string_view bytes, bool deflate = true);
  // The archive's bytes; the builder is spent.
  std::string finish();

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace zorv
