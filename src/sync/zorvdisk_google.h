#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/json.h"
#include "sync/http_client.h"
#include "sync/url_query.h"
#include "sync/zorvdisk_abstract.h"

namespace zorv {

// Gives a fresh access token; the account side renews it (and gives the old one when it could
// not).
using RefreshCallback = std::function<Task<std::string>()>;

// Google Drive (REST v3) in the application-data space. Drive names files by its own ids, so
// every document operation first finds the file by name in its folder. An answer of 401 renews
// the token once through the refresh callback and sends the request again, once; requests that
// meet a 401 while a renewal runs wait for it instead of starting their own. No deletion records
// are written.
class ZorvdiskGoogle final : public ZorvdiskAbstract,
                             public std::enable_shared_from_this<ZorvdiskGoogle> {
 public:
  struct Endpoints {
    std::string driveUrl;   // API v3 root
    std::string uploadUrl;  // upload v3 root
  };

  // The client with its folders set up, or none for an empty token or a failed set-up.
  static Task<std::shared_ptr<ZorvdiskGoogle>> init(std::shared_ptr<HttpClient> http,
                                                    Endpoints endpoints, RefreshCallback refresh,
                                                    std::string token);

  DiskType diskType() const override { return DiskType::google; }
  bool isAvailable(ZorvDir dir) const override;

  // The first page only: Drive pages by tokens, so an offset above 0 gives none without a
  // request. `total` is the number of items on the page.
  Task<std::optional<ZorvdiskInfo>> list(ZorvDir dir, int limit, int offset = 0) override;
  Task<std::optional<ZorvdiskInfoItem>> info(ZorvDir dir, std::string id) override;
  // Only a "not found" answer (or an envelope that does not read) counts as no file.
  Task<ZorvdiskRead> fetch(ZorvDir dir, std::string id) override;
  // Creates the file when missing (removed again when its upload is refused), else touches and
  // replaces it.
  Task<std::optional<ZorvdiskInfoItem>> update(ZorvDir dir, std::string id,
                                               ZorvDiskDoc doc) override;
  // A file already gone gives none.
  Task<std::optional<ZorvdiskInfoItem>> remove(ZorvDir dir, std::string id) override;

  ZorvdiskGoogle(std::shared_ptr<HttpClient> http, Endpoints endpoints, RefreshCallback refresh,
                 std::string token);

  struct RenewalWaiter;

 private:
  // Sends with the current token, renewing it on a 401 as described above. Answers of 500 and
  // above throw DiskAnswerError; every other answer is given back.
  Task<HttpResponse> call(HttpRequest request);
  Task<HttpResponse> sendWith(HttpRequest request, std::string token);
  Task<HttpResponse> get(std::string path, QueryParams query);
  Task<HttpResponse> sendJson(std::string method, std::string url, Json body);
  // The address of a file by its Drive id.
  std::string fileUrl(const std::string& fileId) const;
  Task<HttpResponse> deleteFile(std::string fileId);
  Task<std::optional<std::string>> setUpDir(ZorvDir dir);
  // The file's metadata ("id", "name", "modifiedTime") or none.
  Task<std::optional<Json>> findFileByName(std::string folderId, std::string name);
  // Finds the document's file and GETs "/files/<its id>" with the query; none without a file.
  Task<std::optional<HttpResponse>> getFileOf(std::string folderId, std::string id,
                                              QueryParams query);
  std::optional<std::string> folderId(ZorvDir dir) const;
  void finishRenewal(bool renewed);

  std::shared_ptr<HttpClient> http_;
  Endpoints endpoints_;
  RefreshCallback refreshCallback_;
  std::string token_;
  std::map<ZorvDir, std::string> folderIds_;  // the available folders
  bool isRefreshing_ = false;
  std::vector<std::shared_ptr<RenewalWaiter>> queue_;
};

}  // namespace zorv
