/*
 * Packs one text into a ZIP and reads ZIPs held in memory through libzip. ZipReader::open lists
 * the entries once, with their declared sizes; read then inflates a single entry by its index in
 * that list, after testing those sizes against the limits. sha256FromZip runs both steps to hash
 * an entry found by name. Reading uses the caller's bytes in place, so they must stay valid
 * throughout.
 */
#include "import_export/zip_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include "documents/sha256.h"
#include "import_export/json_padding.h"
#include "import_export/zip_writer.h"

namespace zorv {

// Owns the open archive. zip_discard closes it without writing and also releases the source it was
// opened from.
struct ZipReader::Handle {
  zip_t* archive = nullptr;
  ~Handle() {
    if (archive != nullptr)
      zip_discard(archive);
  }
};

namespace {

bool isRegularEntry(zip_t* archive, zip_uint64_t index, std::string_view name) {
  if (name.empty() || name.back() == '/')
    return false;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
    return false;
  // Without Unix attributes there is no file mode to look at, so the name alone decides.
  if (system != ZIP_OPSYS_UNIX)
    return true;
  // Some writers (Python's zipfile among them) store only the permission bits of a plain file.
  const auto mode = static_cast<mode_t>(attributes >> 16);
  // The type bits tell: 0100644 is a regular file, while 0120777, a link, and 0040755, a folder,
  // are refused.
  return (mode & S_IFMT) == 0 || S_ISREG(mode);
}

}  // namespace

std::string archiveFile(std::string_view bytes, std::string_view extension,
                        std::string_view baseName) {
  const std::string entryName =
      std::string(baseName) + "." + std::string(extension.substr(0, extension.find('.')));
  ZipWriter zip;
  // Archives are large JSON texts that shrink well even at the lowest level.
  zip.add(entryName, std::string(bytes), ZipWriter::Method::fastDeflated);
  return zip.finish();
}

ZipReader::ZipReader(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipReader::~ZipReader() = default;

std::unique_ptr<ZipReader> ZipReader::open(std::string_view bytes) {
  if (bytes.empty())
    return nullptr;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr)
    return nullptr;
  auto handle = std::make_unique<Handle>();
  handle->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (handle->archive == nullptr) {
    // A failed open does not take over the source, so it is still ours to free.
    zip_source_free(source);
    return nullptr;
  }
  std::unique_ptr<ZipReader> reader(new ZipReader(std::move(handle)));
  zip_t* archive = reader->handle_->archive;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t status;
    // One unreadable entry fails the whole archive instead of being skipped, which keeps positions
    // in entries_ equal to libzip's indexes; read relies on that.
    if (zip_stat_index(archive, index, 0, &status) != 0 || status.name == nullptr)
      return nullptr;
    Entry entry{.name = status.name};
    entry.isFile = isRegularEntry(archive, index, entry.name);
    entry.size = status.size;
    entry.compressedSize = status.comp_size;
    reader->entries_.push_back(std::move(entry));
  }
  return reader;
}

ZipReader::Content ZipReader::read(std::size_t index) const {
  const Entry& entry = entries_.at(index);
  // With 1000 compressed bytes, 200000 declared bytes pass and 200001 do not. An entry with both
  // sizes 0 passes too.
  if (entry.size > kMaxEntrySize || entry.size > kMaxEntryRatio * entry.compressedSize)
    return {.errorKey = "data.archiveTooLarge"};
  zip_file_t* file = zip_fopen_index(handle_->archive, index, 0);
  if (file == nullptr)
    return {.errorKey = "data.archiveDamaged"};
  std::string bytes;
  // Reserving before the resize puts the padding behind the text without making it part of the
  // size.
  bytes.reserve(entry.size + kJsonPadding);
  bytes.resize(entry.size);
  std::uint64_t filled = 0;
  bool damaged = false;
  while (!damaged) {
    // One byte past the declared size shows a size that lies.
    char extra = 0;
    char* into = filled < entry.size ? bytes.data() + filled : &extra;
    const std::uint64_t room = filled < entry.size ? entry.size - filled : 1;
    // Once the buffer is full, reading on into extra must give 0; this also lets libzip reach the
    // end, where it compares the checksum.
    const zip_int64_t got = zip_fread(file, into, room);
    if (got == 0)
      break;
    if (got < 0 || filled >= entry.size)
      damaged = true;
    else
      filled += static_cast<std::uint64_t>(got);
  }
  zip_fclose(file);
  if (damaged || filled != entry.size)
    return {.errorKey = "data.archiveDamaged"};
  return {.bytes = std::move(bytes)};
}

std::optional<std::string> sha256FromZip(std::string_view bytes, std::string_view entryName) {
  const auto reader = ZipReader::open(bytes);
  if (!reader)
    return std::nullopt;
  std::optional<std::string> digest;
  for (std::size_t i = 0; i < reader->entries().size(); ++i) {
    const auto& entry = reader->entries()[i];
    if (!entry.isFile || entry.name != entryName)
      continue;
    const auto content = reader->read(i);
    if (content.bytes)
      digest = sha256FromString(*content.bytes);
  }
  return digest;
}

}  // namespace zorv
