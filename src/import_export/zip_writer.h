#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zorv {

// Writes a ZIP into memory: regular entries with mode 0644 and UTF-8 names, in the order they
// are added. Failures of the ZIP library are programming errors and throw.
class ZipWriter {
 public:
  // fastDeflated: the lowest level, for large texts that shrink well even so.
  enum class Method { stored, deflated, fastDeflated };

  ZipWriter();
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // The writer keeps the bytes until it is finished. Deflated entries use the library's default
  // level.
  void add(std::string_view name, std::string bytes, Method method = Method::deflated);
  // The archive's bytes; the writer is done afterwards.
  std::string finish();

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace zorv
