#pragma once

#include <memory>
#include <string>

#include "runtime/task.h"
#include "sync/disk_type.h"
#include "sync/http_client.h"
#include "sync/service_addresses.h"
#include "sync/zorvdisk_abstract.h"
#include "sync/zorvdisk_google.h"

namespace zorv {

// Makes the disk client of an account.
class Zorvdisk {
 public:
  // The client of the disk type, ready for use (folders set up), or none: yandex and google
  // have clients, other types give none. Only the Google client uses `refresh` (may be empty:
  // a 401 is then simply a failed answer). `http` may be null; a client then gets its own.
  static Task<std::shared_ptr<ZorvdiskAbstract>> init(DiskType diskType, RefreshCallback refresh,
                                                      std::string token, ServiceAddresses addresses,
                                                      std::shared_ptr<HttpClient> http = nullptr);
};

}  // namespace zorv
