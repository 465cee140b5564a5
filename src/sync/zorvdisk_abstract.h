#pragma once

#include <optional>
#include <string>
#include <utility>

#include "runtime/task.h"
#include "sync/disk_type.h"
#include "sync/zorv_dir.h"
#include "sync/zorv_disk_doc.h"
#include "sync/zorvdisk_info.h"
#include "sync/zorvdisk_info_item.h"

namespace zorv {

// A read that tells a file the disk does not have (no document, not failed) from a read that did
// not get an answer about it (failed): only the first lets sync upload the local record.
struct ZorvdiskRead {
  std::optional<ZorvDiskDoc> doc{};
  bool failed = false;
};

// What sync needs from a cloud disk. `id` is always a document id, which is the file's name.
// None means failure. A folder whose set-up failed is unavailable: its operations give none at
// once without sending anything.
class ZorvdiskAbstract {
 public:
  virtual ~ZorvdiskAbstract() = default;

  virtual DiskType diskType() const = 0;
  // Whether the folder was set up when the client was made.
  virtual bool isAvailable(ZorvDir dir) const = 0;

  // One page of the folder, newest first. The Yandex client lets errors of the request through
  // (HttpError, or DiskAnswerError for an answer it cannot read); the caller decides.
  virtual Task<std::optional<ZorvdiskInfo>> list(ZorvDir dir, int limit, int offset = 0) = 0;
  virtual Task<std::optional<ZorvdiskInfoItem>> info(ZorvDir dir, std::string id) = 0;
  virtual Task<ZorvdiskRead> fetch(ZorvDir dir, std::string id) = 0;
  // The document, or none for a missing file and for a failure alike.
  Task<std::optional<ZorvDiskDoc>> read(ZorvDir dir, std::string id) {
    Task<ZorvdiskRead> fetching = fetch(dir, std::move(id));
    ZorvdiskRead result = co_await fetching;
    co_return std::move(result.doc);
  }
  // Creates or replaces the file; the new file's metadata.
  virtual Task<std::optional<ZorvdiskInfoItem>> update(ZorvDir dir, std::string id,
                                                       ZorvDiskDoc doc) = 0;
  // Removes the file (`delete` of the disk interface; the Yandex client also leaves a deletion
  // record in the deleted folder).
  virtual Task<std::optional<ZorvdiskInfoItem>> remove(ZorvDir dir, std::string id) = 0;
};

}  // namespace zorv
