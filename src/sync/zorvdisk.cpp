/*
 * Picks the disk client for an account's disk type and hands it the addresses and token it needs.
 */
#include "sync/zorvdisk.h"

#include "sync/zorvdisk_yandex.h"

namespace zorv {

Task<std::shared_ptr<ZorvdiskAbstract>> Zorvdisk::init(DiskType diskType, RefreshCallback refresh,
                                                       std::string token,
                                                       ServiceAddresses addresses,
                                                       std::shared_ptr<HttpClient> http) {
  // A client passed in is shared with the caller; one made here belongs to the disk.
  if (!http)
    http = std::make_shared<HttpClient>();
  switch (diskType) {
    case DiskType::yandex: {
      std::shared_ptr<ZorvdiskAbstract> disk = co_await ZorvdiskYandex::init(
          std::move(http), std::move(addresses.yandexDiskUrl), std::move(token));
      co_return disk;
    }
    case DiskType::google: {
      ZorvdiskGoogle::Endpoints endpoints{std::move(addresses.googleDriveUrl),
                                          std::move(addresses.googleUploadUrl)};
      // Google's init gives null for an empty token or a failed set-up, and that null passes
      // through as no client.
      std::shared_ptr<ZorvdiskAbstract> disk = co_await ZorvdiskGoogle::init(
          std::move(http), std::move(endpoints), std::move(refresh), std::move(token));
      co_return disk;
    }
    case DiskType::local:
    case DiskType::zorv:
      break;
  }
  co_return nullptr;
}

}  // namespace zorv
