/*
 * Stores envelopes as files in Google Drive's application data area, in one folder per ZorvDir,
 * with the document id as file name. init finds or creates the folders and records their ids,
 * which the later operations need first. Drive addresses files by its own ids, so work on a single
 * document begins with a lookup by name. Requests pass through call, which adds the token and
 * answers a 401 with a shared renewal and at most one resend. The operations hold the disk through
 * shared_from_this, so a shared_ptr must own it.
 */
#include "sync/zorvdisk_google.h"

#include <glib.h>

#include <coroutine>
#include <exception>

#include "documents/json_fields.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/when_all.h"
#include "sync/disk_answer_error.h"
#include "sync/disk_json.h"
#include "sync/drive_query.h"

namespace zorv {

// A request that met a 401 while a renewal ran. Shared with the renewal, so a waiting task
// destroyed meanwhile is simply not resumed.
struct ZorvdiskGoogle::RenewalWaiter {
  // Empty until the request suspends and again once it is resumed or destroyed; finishRenewal
  // skips an empty handle.
  std::coroutine_handle<> waiting;
  // Written by finishRenewal before it resumes the request, then read by await_resume as the
  // result of the wait.
  bool renewed = false;
};

namespace {

constexpr const char* kItemFields = "id,name,modifiedTime,md5Checksum,mimeType";

// Suspends a request until finishRenewal resumes it; the wait yields whether a new token was
// obtained.
class RenewalAwaiter {
 public:
  explicit RenewalAwaiter(std::shared_ptr<ZorvdiskGoogle::RenewalWaiter> waiter)
      : waiter_(std::move(waiter)) {}
  RenewalAwaiter(const RenewalAwaiter&) = delete;
  RenewalAwaiter& operator=(const RenewalAwaiter&) = delete;
  // The awaiter lives in the waiting coroutine's frame, so destroying that coroutine clears the
  // handle. The queue still owns the waiter then, and without this finishRenewal would resume a
  // dead frame.
  ~RenewalAwaiter() { waiter_->waiting = {}; }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) { waiter_->waiting = waiting; }
  bool await_resume() const noexcept { return waiter_->renewed; }

 private:
  std::shared_ptr<ZorvdiskGoogle::RenewalWaiter> waiter_;
};

// Drive's name becomes the item's id, because documents are named by their id; Drive's own file id
// is not passed on. The sha256 field carries Drive's MD5 checksum here, so it does not match a
// SHA-256 of the content.
ZorvdiskInfoItem itemFromJson(const Json& json) {
  requireObject(json, "A Drive file");
  return {.id = textOrEmpty(json, "name"),
          .modified = textOrEmpty(json, "modifiedTime"),
          .sha256 = textOrEmpty(json, "md5Checksum"),
          .isFile = textOrEmpty(json, "mimeType") != kDriveFolderMimeType};
}

// The first element of the answer's "files", or none.
std::optional<Json> firstFile(const HttpResponse& response) {
  if (response.status != 200)
    return std::nullopt;
  const std::optional<Json> json = parseJsonObject(response.body);
  if (!json)
    return std::nullopt;
  const Json& files = member(*json, "files");
  if (!files.is_array() || files.empty() || !files[0].is_object())
    return std::nullopt;
  return files[0];
}

// An empty id counts as no file: put into "/files/" + id it would address the collection instead
// of one file.
std::optional<std::string> idOf(const std::optional<Json>& file) {
  if (!file)
    return std::nullopt;
  const Json& id = member(*file, "id");
  if (!id.is_string() || id.get<std::string>().empty())
    return std::nullopt;
  return id.get<std::string>();
}

// RFC 3339 in UTC with the letter T.
std::string nowIso() {
  // Only the first space, the one between date and time, is replaced; a text without a space
  // passes unchanged.
  std::string text = now();
  const auto space = text.find(' ');
  if (space != std::string::npos)
    text[space] = 'T';
  return text;
}

void logFailure(std::string_view step, const std::exception& e) {
  logWarning("google: " + std::string(step) + " failed: " + e.what());
}

}  // namespace

ZorvdiskGoogle::ZorvdiskGoogle(std::shared_ptr<HttpClient> http, Endpoints endpoints,
                               RefreshCallback refresh, std::string token)
    : http_(std::move(http)),
      endpoints_(std::move(endpoints)),
      refreshCallback_(std::move(refresh)),
      token_(std::move(token)) {}

Task<std::shared_ptr<ZorvdiskGoogle>> ZorvdiskGoogle::init(std::shared_ptr<HttpClient> http,
                                                           Endpoints endpoints,
                                                           RefreshCallback refresh,
                                                           std::string token) {
  // Without a token no request is sent.
  if (token.empty())
    co_return nullptr;
  auto disk = std::make_shared<ZorvdiskGoogle>(std::move(http), std::move(endpoints),
                                               std::move(refresh), std::move(token));
  // The set-ups are awaited together, and their results are matched by position: ids[i] belongs to
  // kZorvDirs[i], so both loops must follow the same order.
  std::vector<Task<std::optional<std::string>>> setUps;
  for (ZorvDir dir : kZorvDirs)
    setUps.push_back(disk->setUpDir(dir));
  try {
    const std::vector<std::optional<std::string>> ids = co_await whenAll(std::move(setUps));
    for (std::size_t i = 0; i < kZorvDirs.size(); ++i) {
      // A folder that could not be set up is left out of the map. The disk is still returned, and
      // isAvailable then gives false for that folder.
      if (ids[i])
        disk->folderIds_[kZorvDirs[i]] = *ids[i];
    }
  } catch (const std::exception& e) {
    logFailure("setting up the folders", e);
    co_return nullptr;
  }
  co_return disk;
}

bool ZorvdiskGoogle::isAvailable(ZorvDir dir) const {
  return folderIds_.contains(dir);
}

std::optional<std::string> ZorvdiskGoogle::folderId(ZorvDir dir) const {
  const auto it = folderIds_.find(dir);
  if (it == folderIds_.end()) {
    logWarning("google: folder " + std::string(zorvDirName(dir)) + " is not available");
    return std::nullopt;
  }
  return it->second;
}

// Adds the token and sends once. A status of 500 or more becomes an exception, so the status
// checks in the callers deal with lower ones: a 503 reaches fetch as a failed read, not as a
// missing file. The token comes by value, so a renewal during the request does not change what was
// sent.
Task<HttpResponse> ZorvdiskGoogle::sendWith(HttpRequest request, std::string token) {
  request.headers.emplace_back("Authorization", "Bearer " + token);
  request.headers.emplace_back("Accept", "application/json");
  // The local copy keeps the HTTP client alive until the answer arrives, whatever happens to the
  // disk meanwhile.
  const std::shared_ptr<HttpClient> http = http_;
  HttpResponse response = co_await http->send(request);
  if (response.status >= 500)
    throw DiskAnswerError("google: " + request.method + " answered status " +
                          std::to_string(response.status));
  co_return response;
}

// Sends a request and, on a 401, obtains a newer token in one of three ways: it was renewed
// meanwhile, a running renewal is awaited, or this call renews it. The resend goes to sendWith and
// not back to call, so a second 401 is returned to the caller instead of starting a loop.
Task<HttpResponse> ZorvdiskGoogle::call(HttpRequest request) {
  const std::string usedToken = token_;
  // The request is copied here, since it may have to be sent again. usedToken records what it was
  // sent with, as token_ can change during the wait.
  HttpResponse response = co_await sendWith(request, usedToken);
  if (response.status != 401 || !refreshCallback_)
    co_return response;
  // For example, A and B are both sent with token t1. A meets a 401 and renews to t2; when B's 401
  // arrives later, token_ is t2 and not t1, so B resends without a second renewal.
  if (token_ != usedToken) {
    // Renewed while this request was on its way: one more try with the new token.
    co_return co_await sendWith(std::move(request), token_);
  }
  if (isRefreshing_) {
    auto waiter = std::make_shared<RenewalWaiter>();
    queue_.push_back(waiter);
    bool renewed = false;
    {
      RenewalAwaiter awaiter(waiter);
      renewed = co_await awaiter;
    }
    // The renewal failed, so the request's own 401 is the answer.
    if (!renewed)
      co_return response;
    co_return co_await sendWith(std::move(request), token_);
  }
  // Set before the first suspension of the renewal, so that requests meeting a 401 meanwhile queue
  // up instead of starting their own.
  isRefreshing_ = true;
  std::optional<std::string> renewedToken;
  try {
    Task<std::string> renewal = refreshCallback_();
    renewedToken = co_await renewal;
  } catch (const std::exception& e) {
    logFailure("renewing the access token", e);
  }
  // The flag is cleared and the token stored before the waiters wake, because they resume inside
  // finishRenewal and read token_ at once. With the flag still set, a later 401 could queue with
  // no renewal left to wake it.
  isRefreshing_ = false;
  // A callback that falls back to its old, non-empty token, as makeGoogleRenewal's does, counts as
  // renewed: the request is sent once more and its answer returned.
  const bool renewed = renewedToken && !renewedToken->empty();
  if (renewed)
    token_ = *renewedToken;
  finishRenewal(renewed);
  if (!renewed)
    co_return response;
  co_return co_await sendWith(std::move(request), token_);
}

void ZorvdiskGoogle::finishRenewal(bool renewed) {
  // Waiters resume in arrival order; each runs until its resend is on its way.
  const std::vector<std::shared_ptr<RenewalWaiter>> waiters = std::move(queue_);
  queue_.clear();
  for (const auto& waiter : waiters) {
    waiter->renewed = renewed;
    // Taking the handle out first ensures that the awaiter is resumed once and that its waiter no
    // longer points at a running coroutine.
    if (const std::coroutine_handle<> waiting = std::exchange(waiter->waiting, {}))
      waiting.resume();
  }
}

Task<HttpResponse> ZorvdiskGoogle::get(std::string path, QueryParams query) {
  HttpRequest request;
  request.url = withQuery(endpoints_.driveUrl + path, query);
  co_return co_await call(std::move(request));
}

Task<HttpResponse> ZorvdiskGoogle::sendJson(std::string method, std::string url, Json body) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  // Compact JSON; the replace handler turns invalid UTF-8 into the replacement character, where
  // the default handler would throw.
  request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  request.contentType = "application/json";
  co_return co_await call(std::move(request));
}

std::string ZorvdiskGoogle::fileUrl(const std::string& fileId) const {
  return endpoints_.driveUrl + "/files/" + escapeUrlPart(fileId);
}

Task<HttpResponse> ZorvdiskGoogle::deleteFile(std::string fileId) {
  HttpRequest request;
  request.method = "DELETE";
  request.url = fileUrl(fileId);
  co_return co_await call(std::move(request));
}

// Gives the Drive id of the folder, creating it when the search by name yields none. Exceptions
// are caught here, so trouble with one folder does not cost the others their set-up in init.
Task<std::optional<std::string>> ZorvdiskGoogle::setUpDir(ZorvDir dir) {
  const auto self = shared_from_this();
  const std::string name(zorvDirName(dir));
  try {
    QueryParams query{{"q", driveFolderQuery(name)},
                      {"spaces", "appDataFolder"},
                      {"pageSize", "1"},
                      {"fields", "files(id)"}};
    const HttpResponse found = co_await get("/files", std::move(query));
    if (const std::optional<std::string> id = idOf(firstFile(found)))
      co_return id;
    // The parent "appDataFolder" is Drive's alias for the application's hidden data area; the
    // search above names the same space.
    Json body{{"name", name},
              {"mimeType", kDriveFolderMimeType},
              {"parents", Json::array({"appDataFolder"})}};
    std::string url = withQuery(endpoints_.driveUrl + "/files", {{"fields", "id"}});
    const HttpResponse created = co_await sendJson("POST", std::move(url), std::move(body));
    if (created.status != 200 && created.status != 201) {
      logWarning("google: creating " + name + " answered status " + std::to_string(created.status));
      co_return std::nullopt;
    }
    co_return idOf(parseJsonObject(created.body));
  } catch (const std::exception& e) {
    logFailure("setting up " + name, e);
  }
  co_return std::nullopt;
}

// Gives none only when the lookup succeeded without a usable file. Another status throws, because
// a refused lookup taken for a missing file would make update create a second file of the same
// name.
Task<std::optional<Json>> ZorvdiskGoogle::findFileByName(std::string folderId, std::string name) {
  QueryParams query{{"q", driveFileQuery(name, folderId)},
                    {"spaces", "appDataFolder"},
                    {"pageSize", "1"},
                    {"fields", "files(id,name,modifiedTime)"}};
  const HttpResponse response = co_await get("/files", std::move(query));
  if (response.status != 200)
    throw DiskAnswerError("google: looking up a file answered status " +
                          std::to_string(response.status));
  std::optional<Json> file = firstFile(response);
  if (!idOf(file))
    co_return std::nullopt;
  co_return file;
}

Task<std::optional<ZorvdiskInfo>> ZorvdiskGoogle::list(ZorvDir dir, int limit, int offset) {
  const std::optional<std::string> folder = folderId(dir);
  // Only the first page can be had: any positive offset gives none without a request.
  if (!folder || offset > 0)
    co_return std::nullopt;
  const auto self = shared_from_this();
  try {
    QueryParams query{{"q", driveFolderFilesQuery(*folder)},
                      {"spaces", "appDataFolder"},
                      {"pageSize", std::to_string(limit)},
                      {"orderBy", "modifiedTime desc"},
                      {"fields", "nextPageToken,files(id,name,modifiedTime,md5Checksum,mimeType)"}};
    const HttpResponse response = co_await get("/files", std::move(query));
    if (response.status != 200)
      co_return std::nullopt;
    const std::optional<Json> json = parseJsonObject(response.body);
    if (!json)
      co_return std::nullopt;
    ZorvdiskInfo page{.total = 0, .offset = 0, .limit = limit};
    const Json& files = member(*json, "files");
    if (!files.is_array())
      co_return std::nullopt;
    for (const Json& file : files)
      page.items.push_back(itemFromJson(file));
    // The count of items on this page, not of files in the folder.
    page.total = static_cast<int>(page.items.size());
    co_return page;
  } catch (const std::exception& e) {
    logFailure("listing", e);
  }
  co_return std::nullopt;
}

// None means that the lookup found no file; failed lookups throw. The returned answer may still
// carry an error status, which the caller must check.
Task<std::optional<HttpResponse>> ZorvdiskGoogle::getFileOf(std::string folderId, std::string id,
                                                            QueryParams query) {
  const std::optional<Json> file = co_await findFileByName(std::move(folderId), std::move(id));
  const std::optional<std::string> fileId = idOf(file);
  if (!fileId)
    co_return std::nullopt;
  co_return co_await get("/files/" + escapeUrlPart(*fileId), std::move(query));
}

Task<std::optional<ZorvdiskInfoItem>> ZorvdiskGoogle::info(ZorvDir dir, std::string id) {
  const std::optional<std::string> folder = folderId(dir);
  if (!folder)
    co_return std::nullopt;
  const auto self = shared_from_this();
  try {
    QueryParams query{{"fields", kItemFields}};
    const std::optional<HttpResponse> response =
        co_await getFileOf(*folder, std::move(id), std::move(query));
    if (!response)
      co_return std::nullopt;
    if (response->status != 200) {
      logWarning("google: info answered status " + std::to_string(response->status));
      co_return std::nullopt;
    }
    const std::optional<Json> json = parseJsonObject(response->body);
    if (!json)
      co_return std::nullopt;
    co_return itemFromJson(*json);
  } catch (const std::exception& e) {
    logFailure("info", e);
  }
  co_return std::nullopt;
}

Task<ZorvdiskRead> ZorvdiskGoogle::fetch(ZorvDir dir, std::string id) {
  const std::optional<std::string> folder = folderId(dir);
  if (!folder)
    co_return ZorvdiskRead{.failed = true};
  const auto self = shared_from_this();
  try {
    QueryParams query{{"alt", "media"}};
    Task<std::optional<HttpResponse>> getting = getFileOf(*folder, std::move(id), std::move(query));
    const std::optional<HttpResponse> response = co_await getting;
    // A 404 can follow a successful lookup when the file is deleted in between, so it too reads as
    // a missing file.
    if (!response || response->status == 404)
      co_return ZorvdiskRead{};
    if (response->status != 200) {
      logWarning("❌ read error: status " + std::to_string(response->status));
      co_return ZorvdiskRead{.failed = true};
    }
    const std::string& body = response->body;
    // Content that is no UTF-8, no JSON object or no valid envelope gives no document without the
    // failed mark, which is how a missing file reads too.
    if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)) {
      logWarning("google: a downloaded envelope is not UTF-8");
      co_return ZorvdiskRead{};
    }
    const std::optional<Json> json = parseJsonObject(body);
    if (!json)
      co_return ZorvdiskRead{};
    co_return ZorvdiskRead{.doc = ZorvDiskDoc::fromJson(*json)};
  } catch (const TypeError& e) {
    // This handler must stay ahead of the general one, which would otherwise catch TypeError as
    // well and report a failed read.
    logFailure("read", e);
    co_return ZorvdiskRead{};
  } catch (const std::exception& e) {
    logFailure("read", e);
  }
  co_return ZorvdiskRead{.failed = true};
}

// Writes in two steps, metadata first and content second: an existing file gets a new modification
// time, a missing one is created empty, then the envelope is uploaded to the file id from either
// branch.
Task<std::optional<ZorvdiskInfoItem>> ZorvdiskGoogle::update(ZorvDir dir, std::string id,
                                                             ZorvDiskDoc doc) {
  const std::optional<std::string> folder = folderId(dir);
  if (!folder)
    co_return std::nullopt;
  const auto self = shared_from_this();
  try {
    const std::optional<Json> file = co_await findFileByName(*folder, id);
    std::optional<std::string> fileId = idOf(file);
    // Kept apart because fileId is set in both cases further down; a file that existed before this
    // call must not be deleted after a refused upload.
    const bool created = !fileId;
    if (fileId) {
      Json touch{{"modifiedTime", nowIso()}};
      std::string url = withQuery(fileUrl(*fileId), {{"fields", kItemFields}});
      const HttpResponse touched = co_await sendJson("PATCH", std::move(url), std::move(touch));
      // Stopping here leaves the earlier content in place, as nothing has been uploaded yet.
      if (touched.status != 200)
        co_return std::nullopt;
    } else {
      Json body{{"name", id}, {"parents", Json::array({*folder})}};
      std::string url = withQuery(endpoints_.driveUrl + "/files", {{"fields", "id,parents"}});
      const HttpResponse answer = co_await sendJson("POST", std::move(url), std::move(body));
      if (answer.status != 200 && answer.status != 201)
        co_return std::nullopt;
      fileId = idOf(parseJsonObject(answer.body));
      if (!fileId)
        co_return std::nullopt;
    }
    HttpRequest upload;
    upload.method = "PATCH";
    upload.url = withQuery(endpoints_.uploadUrl + "/files/" + escapeUrlPart(*fileId),
                           {{"uploadType", "media"}, {"fields", kItemFields}});
    upload.body = doc.toText();
    upload.contentType = "application/json";
    const HttpResponse uploaded = co_await call(std::move(upload));
    if (uploaded.status == 200) {
      if (const std::optional<Json> json = parseJsonObject(uploaded.body))
        co_return itemFromJson(*json);
    }
    if (created) {
      // A file without content would look like a document on other devices.
      try {
        // The outcome of the deletion does not change the result: update gives none either way.
        Task<HttpResponse> deleting = deleteFile(*fileId);
        co_await deleting;
      } catch (const std::exception& e) {
        logFailure("removing a file whose upload was refused", e);
      }
    }
  } catch (const std::exception& e) {
    logFailure("update", e);
  }
  co_return std::nullopt;
}

Task<std::optional<ZorvdiskInfoItem>> ZorvdiskGoogle::remove(ZorvDir dir, std::string id) {
  const std::optional<std::string> folder = folderId(dir);
  if (!folder)
    co_return std::nullopt;
  const auto self = shared_from_this();
  try {
    const std::optional<Json> file = co_await findFileByName(*folder, id);
    const std::optional<std::string> fileId = idOf(file);
    // Nothing to delete gives none, just as a failure does, so callers cannot tell the two apart
    // by the result.
    if (!fileId) {
      logInfo("google: nothing to delete");
      co_return std::nullopt;
    }
    Task<HttpResponse> deleting = deleteFile(*fileId);
    const HttpResponse response = co_await deleting;
    // Drive answers a deletion without metadata, so the item is built from the earlier lookup. It
    // relies on findFileByName asking for name and modifiedTime; the checksum is not requested
    // there and stays empty.
    if (response.status == 200 || response.status == 204)
      co_return ZorvdiskInfoItem{.id = textOrEmpty(*file, "name"),
                                 .modified = textOrEmpty(*file, "modifiedTime"),
                                 .sha256 = "",
                                 .isFile = true};
    logWarning("google: delete answered status " + std::to_string(response.status));
  } catch (const std::exception& e) {
    logFailure("delete", e);
  }
  co_return std::nullopt;
}

}  // namespace zorv
