#pragma once

#include <vector>

#include "sync/zorvdisk_info_item.h"

namespace zorv {

// One page of a folder listing, newest first.
struct ZorvdiskInfo {
  int total = 0;   // entries the disk reports for the folder
  int offset = 0;  // index of the first item of this page
  int limit = 0;   // page size asked for
  std::vector<ZorvdiskInfoItem> items{};

  bool operator==(const ZorvdiskInfo&) const = default;
};

}  // namespace zorv
