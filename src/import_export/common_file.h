#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zorv {

// One entry of a folder listing; the size is that of the moment of the listing.
class CommonFile {
 public:
  CommonFile(std::filesystem::path path, std::uintmax_t size)
      : path_(std::move(path)), size_(size) {}

  const std::filesystem::path& path() const { return path_; }
  std::uintmax_t size() const { return size_; }
  // The entry's bytes read afresh, or none.
  std::optional<std::string> readAsBytes() const;
  // None on success, else the error's text.
  std::optional<std::string> remove() const;
  // Lower-case hexadecimal SHA-256 of the bytes, or none when they cannot be read.
  std::optional<std::string> sha256() const;

 private:
  std::filesystem::path path_;
  std::uintmax_t size_;
};

}  // namespace zorv
