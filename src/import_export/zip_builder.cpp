/*
 * Builds a ZIP in a memory buffer through libzip. The constructor opens an archive over that
 * buffer, add queues entries, and finish closes the archive, which is when the entries are
 * compressed and written, then reads the buffer back into a string. A null archive in the handle
 * marks the builder as finished, so add and finish both throw after that.
 */
#include "import_export/zip_builder.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zorv {

struct ZipBuilder::Handle {
  zip_source_t* target = nullptr;
  zip_t* archive = nullptr;
  ~Handle() {
    // Still set when finish did not run or could not close the archive. Discarding drops the
    // archive's hold on the target; ours is dropped afterwards.
    if (archive != nullptr)
      zip_discard(archive);
    zip_source_free(target);
  }
};

ZipBuilder::ZipBuilder() : handle_(std::make_unique<Handle>()) {
  zip_error_t error;
  zip_error_init(&error);
  handle_->target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (handle_->target != nullptr)
    handle_->archive = zip_open_from_source(handle_->target, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (handle_->archive == nullptr)
    throw std::runtime_error("cannot start a ZIP");
  // The target outlives zip_close, which would otherwise free it.
  zip_source_keep(handle_->target);
}

ZipBuilder::~ZipBuilder() = default;

void ZipBuilder::add(std::string_view name, std::string_view bytes, bool deflate) {
  if (handle_->archive == nullptr)
    throw std::logic_error("the ZIP is finished");
  // libzip frees the copy with the archive (freep = 1).
  void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
  // malloc(0) may return null, which would look like a lack of memory, so empty content asks for
  // one byte.
  if (copy == nullptr)
    throw std::bad_alloc();
  std::memcpy(copy, bytes.data(), bytes.size());
  zip_source_t* content = zip_source_buffer(handle_->archive, copy, bytes.size(), 1);
  if (content == nullptr) {
    std::free(copy);
    throw std::runtime_error("cannot add a ZIP entry");
  }
  const std::string entryName(name);
  const zip_int64_t index =
      zip_file_add(handle_->archive, entryName.c_str(), content, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // A failed zip_file_add leaves the source with us; freeing it frees the copy too.
    zip_source_free(content);
    throw std::runtime_error("cannot add a ZIP entry");
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  // Fast deflate: the parts are small XML texts, and speed matters more than the last bytes.
  if (zip_set_file_compression(handle_->archive, entry, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                               deflate ? 1 : 0) != 0 ||
      zip_file_set_external_attributes(handle_->archive, entry, 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t{0100644} << 16) != 0) {
    // The archive owns the content by now, so there is nothing to free here.
    throw std::runtime_error("cannot add a ZIP entry");
  }
}

std::string ZipBuilder::finish() {
  if (handle_->archive == nullptr || zip_close(handle_->archive) != 0)
    throw std::runtime_error("cannot write the ZIP");
  // zip_close has freed the archive; clearing the pointer keeps Handle from discarding it again.
  handle_->archive = nullptr;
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
