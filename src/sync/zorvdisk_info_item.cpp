/*
 * Builds a flat JSON object from one remote file's metadata.
 */
#include "sync/zorvdisk_info_item.h"

namespace zorv {

Json ZorvdiskInfoItem::toJson() const {
  return Json{{"id", id}, {"sha256", sha256}, {"isFile", isFile}, {"modified", modified}};
}

}  // namespace zorv
