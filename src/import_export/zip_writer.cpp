/*
 * Builds a ZIP in a libzip memory buffer and returns it as one string. The constructor opens an
 * empty archive over the buffer, each add registers one entry, and finish closes the archive,
 * which is when libzip compresses and writes, then reads the buffer back. A null archive pointer
 * marks a finished writer, so a later add or finish throws std::logic_error.
 */
#include "import_export/zip_writer.h"

#include <zip.h>

#include <list>
#include <stdexcept>

namespace zorv {

struct ZipWriter::Handle {
  zip_source_t* target = nullptr;
  zip_t* archive = nullptr;
  // libzip reads the entries' bytes only when the archive is closed; a list keeps them in place.
  std::list<std::string> contents;

  // This also cleans up when the ZipWriter constructor throws, because handle_ is already built by
  // then.
  ~Handle() {
    if (archive != nullptr)
      zip_discard(archive);
    if (target != nullptr)
      zip_source_free(target);
  }
};

ZipWriter::ZipWriter() : handle_(std::make_unique<Handle>()) {
  zip_error_t error;
  zip_error_init(&error);
  handle_->target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (handle_->target != nullptr)
    handle_->archive = zip_open_from_source(handle_->target, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (handle_->archive == nullptr)
    throw std::runtime_error("cannot start a ZIP");
  // The archive frees its source when it is closed; the bytes are read from it after that.
  zip_source_keep(handle_->target);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::add(std::string_view name, std::string bytes, Method method) {
  if (handle_->archive == nullptr)
    throw std::logic_error("the ZIP is already finished");
  const std::string& kept = handle_->contents.emplace_back(std::move(bytes));
  // The last argument 0 leaves the buffer's ownership with contents, so libzip does not free it.
  zip_source_t* content = zip_source_buffer(handle_->archive, kept.data(), kept.size(), 0);
  if (content == nullptr)
    throw std::runtime_error("cannot add a ZIP entry");
  const std::string entryName(name);
  const zip_int64_t index =
      zip_file_add(handle_->archive, entryName.c_str(), content, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // zip_file_add takes over the source only on success; after a failure it is still ours to
    // free.
    zip_source_free(content);
    throw std::runtime_error("cannot add a ZIP entry");
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  const zip_int32_t compression = method == Method::stored         ? ZIP_CM_STORE
                                  : method == Method::fastDeflated ? ZIP_CM_DEFLATE
                                                                   : ZIP_CM_DEFAULT;
  // Level 1 is the fastest deflate, and 0 selects the method's default level.
  const zip_uint32_t level = method == Method::fastDeflated ? 1 : 0;
  // The Unix mode sits in the upper 16 bits of the attributes: octal 0100644 becomes 0x81A40000.
  if (zip_set_file_compression(handle_->archive, entry, compression, level) != 0 ||
      zip_file_set_external_attributes(handle_->archive, entry, 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t{0100644} << 16) != 0) {
    throw std::runtime_error("cannot set up a ZIP entry");
  }
}

std::string ZipWriter::finish() {
  if (handle_->archive == nullptr)
    throw std::logic_error("the ZIP is already finished");
  if (zip_close(handle_->archive) != 0)
    throw std::runtime_error("cannot write the ZIP");
  // A successful zip_close has freed the archive. After a failed one the pointer stays set, so the
  // destructor still discards it.
  handle_->archive = nullptr;
  handle_->contents.clear();
  zip_source_t* source = handle_->target;
  zip_stat_t status;
  if (zip_source_stat(source, &status) != 0 || (status.valid & ZIP_STAT_SIZE) == 0 ||
      zip_source_open(source) != 0) {
    throw std::runtime_error("cannot read the written ZIP");
  }
  std::string bytes(status.size, '\0');
  const zip_int64_t got = zip_source_read(source, bytes.data(), status.size);
  zip_source_close(source);
  if (got < 0 || static_cast<zip_uint64_t>(got) != status.size)
    throw std::runtime_error("cannot read the written ZIP");
  return bytes;
}

}  // namespace zorv
