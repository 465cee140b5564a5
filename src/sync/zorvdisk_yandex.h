#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sync/http_client.h"
#include "sync/url_query.h"
#include "sync/zorvdisk_abstract.h"

namespace zorv {

// A transfer link handed out by Yandex Disk.
struct YandexDocUrl {
  std::string href;
};

// Yandex Disk over its REST interface, inside the application's own folder ("app:/"). Deleting
// a document leaves a deletion record in the deleted folder for other devices.
class ZorvdiskYandex final : public ZorvdiskAbstract,
                             public std::enable_shared_from_this<ZorvdiskYandex> {
 public:
  // "name,type,modified,sha256"
  static const std::string kFileFieldsValue;
  // the listing's fields: the folder's name, the page numbers and the items' names, times,
  // types and checksums
  static const std::string kDirFieldsValue;

  // `baseUrl` is the REST root. The client is never none: folders whose creation failed (a
  // wrong token fails all five) stay unavailable.
  static Task<std::shared_ptr<ZorvdiskYandex>> init(std::shared_ptr<HttpClient> http,
                                                    std::string baseUrl, std::string token);

  DiskType diskType() const override { return DiskType::yandex; }
  bool isAvailable(ZorvDir dir) const override;

  // Errors of the request reach the caller; an answer without "_embedded" gives none.
  Task<std::optional<ZorvdiskInfo>> list(ZorvDir dir, int limit, int offset = 0) override;
  Task<std::optional<ZorvdiskInfoItem>> info(ZorvDir dir, std::string id) override;
  // Only a "not found" answer (or an envelope that does not read) counts as no file.
  Task<ZorvdiskRead> fetch(ZorvDir dir, std::string id) override;
  // Errors of the upload itself reach the caller; every other failure gives none.
  Task<std::optional<ZorvdiskInfoItem>> update(ZorvDir dir, std::string id,
                                               ZorvDiskDoc doc) override;
  // Leaves a deletion record (or reuses the one there) and removes the file; a file already
  // gone counts as removed. Gives the deletion record's metadata.
  Task<std::optional<ZorvdiskInfoItem>> remove(ZorvDir dir, std::string id) override;

  ZorvdiskYandex(std::shared_ptr<HttpClient> http, std::string baseUrl, std::string token);

 private:
  Task<HttpResponse> authorized(std::string method, std::string path, QueryParams query = {});
  Task<bool> createDir(ZorvDir dir);
  Task<std::optional<YandexDocUrl>> transferUrl(std::string path, std::string filePath);
  // The status of a DELETE of the path, or none when no answer came.
  Task<std::optional<int>> deleteStatus(std::string path);
  Task<bool> deleteFile(ZorvDir dir, std::string id);
  Task<bool> deleteDeletedRecord(std::string id);

  std::shared_ptr<HttpClient> http_;  // also the plain client of the transfer links
  std::string baseUrl_;
  std::string authorization_;
  std::map<ZorvDir, bool> dirs_;
};

}  // namespace zorv
