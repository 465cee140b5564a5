#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// A ZIP holding one regular entry (mode 0644, UTF-8 name): the base name, ".", and the
// extension up to its first point ("json.zip" gives X.json).
std::string archiveFile(std::string_view bytes, std::string_view extension,
                        std::string_view baseName);

// Limits on one entry, checked against the sizes the archive declares before anything is
// inflated; the inflated data is cut off at the declared size.
constexpr std::uint64_t kMaxEntrySize = std::uint64_t{1} << 30;
constexpr std::uint64_t kMaxEntryRatio = 200;

// Reads a ZIP held in memory. Entry names are only compared, never used as paths.
class ZipReader {
 public:
  struct Entry {
    std::string name{};
    bool isFile = false;  // a regular file (not a folder or a link)
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
  };
  // Content of an entry, or the message key of why it was refused.
  struct Content {
    std::optional<std::string> bytes{};
    std::string errorKey{};
  };

  // None when the bytes are not a readable ZIP. The bytes must outlive the reader.
  static std::unique_ptr<ZipReader> open(std::string_view bytes);
  // A temporary would be gone before the reader reads it.
  static std::unique_ptr<ZipReader> open(std::string&& bytes) = delete;
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<Entry>& entries() const { return entries_; }
  // The inflated entry ("data.archiveTooLarge" past the limits, "data.archiveDamaged" when it
  // does not inflate to its declared size and checksum). The text has spare capacity behind its
  // end for the JSON reader.
  Content read(std::size_t index) const;

 private:
  struct Handle;
  explicit ZipReader(std::unique_ptr<Handle> handle);

  std::unique_ptr<Handle> handle_;
  std::vector<Entry> entries_;
};

// Lower-case hexadecimal SHA-256 of the last regular entry with exactly this name; none when
// there is none or the bytes are not a readable ZIP.
std::optional<std::string> sha256FromZip(std::string_view bytes, std::string_view entryName);

}  // namespace zorv
