/*
 * Keeps documents as files in one folder per ZorvDir, reached over HTTP. Content moves in two
 * steps: an authorized REST request hands out a transfer link, then a plain request without the
 * authorization header goes to that link. init() must run first, since a folder counts as
 * available only once its creation was answered well, and document operations stop early for the
 * others. They hold shared_from_this() across their awaits, so the client outlives a caller that
 * drops it; helpers such as transferUrl() and deleteStatus() rely on that.
 */
#include "sync/zorvdisk_yandex.h"

#include <exception>
#include <vector>

#include "documents/json_fields.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/when_all.h"
#include "sync/disk_answer_error.h"
#include "sync/disk_json.h"

namespace zorv {
namespace {

std::string appPath(ZorvDir dir) {
  return "app:/" + std::string(zorvDirName(dir));
}

std::string appPath(ZorvDir dir, const std::string& id) {
  return appPath(dir) + "/" + id;
}

// "sha256" must be text: a folder has none, so a listing that holds one cannot be read.
ZorvdiskInfoItem itemFromJson(const Json& json) {
  requireObject(json, "A disk item");
  const Json& sha256 = member(json, "sha256");
  if (!sha256.is_string())
    throw TypeError("\"sha256\" of a disk item must be text");
  return {.id = textOrEmpty(json, "name"),
          .modified = textOrEmpty(json, "modified"),
          .sha256 = sha256.get<std::string>(),
          .isFile = member(json, "type") == "file"};
}

int requiredInt(const Json& object, const std::string& key) {
  const Json& value = member(object, key);
  // A count sent as text ("20") or with a fraction (20.0) is refused rather than converted.
  if (!value.is_number_integer())
    throw DiskAnswerError("the listing's \"" + key + "\" is not an integer");
  return value.get<int>();
}

// Turns the listing's inner object into a page. The three numbers are required, while an "items"
// that is not an array gives an empty page that still carries them.
ZorvdiskInfo infoFromEmbedded(const Json& embedded) {
  if (!embedded.is_object())
    throw DiskAnswerError("the listing's \"_embedded\" is not an object");
  ZorvdiskInfo info{.total = requiredInt(embedded, "total"),
                    .offset = requiredInt(embedded, "offset"),
                    .limit = requiredInt(embedded, "limit")};
  const Json& items = member(embedded, "items");
  if (!items.is_array())
    return info;
  for (const Json& item : items) {
    try {
      info.items.push_back(itemFromJson(item));
    } catch (const TypeError& e) {
      // One unreadable item fails the whole page, so the caller is not handed a shorter list that
      // looks complete. The error changes type so that list() reports it like other bad answers.
      throw DiskAnswerError(std::string("a listed item cannot be read: ") + e.what());
    }
  }
  return info;
}

// Accepts a link only when "href" is non-empty text. "method" and "templated" may be null, but a
// wrong type, such as "templated": "no", rejects the link; their values are not used.
std::optional<YandexDocUrl> linkFromJson(const Json& json) {
  const Json& method = member(json, "method");
  const Json& templated = member(json, "templated");
  if ((!method.is_null() && !method.is_string()) ||
      (!templated.is_null() && !templated.is_boolean()))
    return std::nullopt;
  const Json& href = member(json, "href");
  if (!href.is_string() || href.get<std::string>().empty())
    return std::nullopt;
  return YandexDocUrl{href.get<std::string>()};
}

}  // namespace

const std::string ZorvdiskYandex::kFileFieldsValue = "name,type,modified,sha256";
const std::string ZorvdiskYandex::kDirFieldsValue =
    "name,_embedded.total,_embedded.limit,_embedded.offset,_embedded.items.name,"
    "_embedded.items.modified,_embedded.items.type,_embedded.items.sha256";

// Each folder starts as unavailable, which also gives dirs_ an entry for every value in kZorvDirs,
// so that at() in isAvailable() finds it instead of throwing.
ZorvdiskYandex::ZorvdiskYandex(std::shared_ptr<HttpClient> http, std::string baseUrl,
                               std::string token)
    : http_(std::move(http)), baseUrl_(std::move(baseUrl)), authorization_("OAuth " + token) {
  for (ZorvDir dir : kZorvDirs)
    dirs_[dir] = false;
}

Task<std::shared_ptr<ZorvdiskYandex>> ZorvdiskYandex::init(std::shared_ptr<HttpClient> http,
                                                           std::string baseUrl, std::string token) {
  // createDir() calls shared_from_this(), which throws unless a shared_ptr already owns the
  // object, so the client is made before the first creation.
  auto disk =
      std::make_shared<ZorvdiskYandex>(std::move(http), std::move(baseUrl), std::move(token));
  std::vector<Task<bool>> creations;
  for (ZorvDir dir : kZorvDirs)
    creations.push_back(disk->createDir(dir));
  const std::vector<bool> created = co_await whenAll(std::move(creations));
  // Results are matched to folders by position, so the creations must be listed in the order of
  // kZorvDirs: created[2] belongs to kZorvDirs[2].
  for (std::size_t i = 0; i < kZorvDirs.size(); ++i)
    disk->dirs_[kZorvDirs[i]] = created[i];
  co_return disk;
}

bool ZorvdiskYandex::isAvailable(ZorvDir dir) const {
  return dirs_.at(dir);
}

// Builds and sends one REST request. Errors from send() pass through, so each caller decides what
// becomes of an HttpError: list() lets it out, info() logs it.
Task<HttpResponse> ZorvdiskYandex::authorized(std::string method, std::string path,
                                              QueryParams query) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = withQuery(baseUrl_ + path, query);
  request.headers = {{"Authorization", authorization_}, {"Accept", "application/json"}};
  // Keeps the client alive while the request runs, whoever drops it meanwhile.
  const std::shared_ptr<HttpClient> http = http_;
  co_return co_await http->send(std::move(request));
}

Task<bool> ZorvdiskYandex::createDir(ZorvDir dir) {
  const auto self = shared_from_this();
  try {
    QueryParams query{{"path", appPath(dir)}};
    const HttpResponse response =
        co_await authorized("PUT", "/v1/disk/resources", std::move(query));
    // 409 means the folder is already there, the normal answer on later starts, so it counts as
    // success. Any other refusal leaves just this folder unavailable and does not fail init().
    if (response.ok() || response.status == 409)
      co_return true;
    logWarning("yandex: creating " + std::string(zorvDirName(dir)) + " failed with status " +
               std::to_string(response.status));
  } catch (const HttpError& e) {
    logWarning(std::string("yandex: creating a folder failed: ") + e.what());
  }
  co_return false;
}

Task<std::optional<ZorvdiskInfo>> ZorvdiskYandex::list(ZorvDir dir, int limit, int offset) {
  if (!isAvailable(dir))
    co_return std::nullopt;
  const auto self = shared_from_this();
  QueryParams query{{"path", appPath(dir)},
                    {"sort", "-modified"},
                    {"fields", kDirFieldsValue},
                    {"limit", std::to_string(limit)},
                    {"offset", std::to_string(offset)}};
  const HttpResponse response = co_await authorized("GET", "/v1/disk/resources", std::move(query));
  // Unlike info(), a refused or unreadable listing throws, so the caller can tell it from an
  // unavailable folder, which gives none.
  if (!response.ok())
    throw DiskAnswerError("yandex: listing " + std::string(zorvDirName(dir)) + " answered status " +
                          std::to_string(response.status));
  const std::optional<Json> json = parseJsonObject(response.body);
  if (!json)
    throw DiskAnswerError("yandex: the listing answer is not a JSON object");
  if (!json->contains("_embedded"))
    co_return std::nullopt;
  co_return infoFromEmbedded((*json)["_embedded"]);
}

// Gives none for an unavailable folder, a refused request, a failed connection and an unreadable
// answer alike, so none does not prove that the file is missing.
Task<std::optional<ZorvdiskInfoItem>> ZorvdiskYandex::info(ZorvDir dir, std::string id) {
  if (!isAvailable(dir))
    co_return std::nullopt;
  const auto self = shared_from_this();
  try {
    QueryParams query{{"path", appPath(dir, id)}, {"fields", kFileFieldsValue}};
    const HttpResponse response =
        co_await authorized("GET", "/v1/disk/resources", std::move(query));
    if (!response.ok())
      co_return std::nullopt;
    const std::optional<Json> json = parseJsonObject(response.body);
    if (!json)
      co_return std::nullopt;
    co_return itemFromJson(*json);
  } catch (const HttpError& e) {
    logWarning(std::string("yandex: info failed: ") + e.what());
  } catch (const TypeError& e) {
    logWarning(std::string("yandex: info answer cannot be read: ") + e.what());
  }
  co_return std::nullopt;
}

Task<std::optional<YandexDocUrl>> ZorvdiskYandex::transferUrl(std::string path,
                                                              std::string filePath) {
  QueryParams query{{"path", std::move(filePath)}};
  // "overwrite" lets a new version replace the file already stored at that path.
  if (path.ends_with("/upload"))
    query.emplace_back("overwrite", "true");
  try {
    const HttpResponse response = co_await authorized("GET", path, std::move(query));
    if (!response.ok())
      co_return std::nullopt;
    const std::optional<Json> json = parseJsonObject(response.body);
    if (!json)
      co_return std::nullopt;
    co_return linkFromJson(*json);
  } catch (const HttpError& e) {
    logWarning(std::string("yandex: asking for a transfer link failed: ") + e.what());
  }
  co_return std::nullopt;
}

// Keeps three outcomes apart: a document, no file (an empty ZorvdiskRead) and failed. A refusal
// such as 500 or a broken connection must end as failed, otherwise the caller would take an outage
// for a missing file.
Task<ZorvdiskRead> ZorvdiskYandex::fetch(ZorvDir dir, std::string id) {
  if (!isAvailable(dir))
    co_return ZorvdiskRead{.failed = true};
  const auto self = shared_from_this();
  try {
    QueryParams query{{"path", appPath(dir, id)}};
    Task<HttpResponse> asking = authorized("GET", "/v1/disk/resources/download", std::move(query));
    const HttpResponse linkAnswer = co_await asking;
    if (linkAnswer.status == 404)
      co_return ZorvdiskRead{};
    const std::optional<Json> linkJson =
        linkAnswer.ok() ? parseJsonObject(linkAnswer.body) : std::nullopt;
    const std::optional<YandexDocUrl> link = linkJson ? linkFromJson(*linkJson) : std::nullopt;
    if (!link) {
      logWarning("yandex: no download link, status " + std::to_string(linkAnswer.status));
      co_return ZorvdiskRead{.failed = true};
    }
    HttpRequest request;
    request.url = link->href;
    const std::shared_ptr<HttpClient> http = http_;
    Task<HttpResponse> downloading = http->send(std::move(request));
    const HttpResponse response = co_await downloading;
    if (response.status == 404)
      co_return ZorvdiskRead{};
    if (response.status != 200) {
      logWarning("yandex: download answered status " + std::to_string(response.status));
      co_return ZorvdiskRead{.failed = true};
    }
    // The download itself succeeded here, so a body that is no JSON object, or an envelope on
    // which fromJson() throws a TypeError, counts as no file and not as failed.
    const std::optional<Json> json = parseJsonObject(response.body);
    if (!json)
      co_return ZorvdiskRead{};
    co_return ZorvdiskRead{.doc = ZorvDiskDoc::fromJson(*json)};
  } catch (const HttpError& e) {
    logWarning(std::string("yandex: download failed: ") + e.what());
    co_return ZorvdiskRead{.failed = true};
  } catch (const TypeError& e) {
    logWarning(std::string("yandex: a downloaded envelope cannot be read: ") + e.what());
  }
  co_return ZorvdiskRead{};
}

// Asks for an upload link, PUTs the envelope there, then reads the metadata back through info(),
// as the PUT's own answer is used for its status only. No try surrounds the PUT, so its HttpError
// leaves this method, while one from either REST request turns into none.
Task<std::optional<ZorvdiskInfoItem>> ZorvdiskYandex::update(ZorvDir dir, std::string id,
                                                             ZorvDiskDoc doc) {
  if (!isAvailable(dir))
    co_return std::nullopt;
  const auto self = shared_from_this();
  const std::optional<YandexDocUrl> link =
      co_await transferUrl("/v1/disk/resources/upload", appPath(dir, id));
  if (!link)
    co_return std::nullopt;
  HttpRequest request;
  request.method = "PUT";
  request.url = link->href;
  request.body = doc.toText();
  request.contentType = "application/json";
  const std::shared_ptr<HttpClient> http = http_;
  const HttpResponse response = co_await http->send(std::move(request));
  if (response.status != 200 && response.status != 201)
    co_return std::nullopt;
  co_return co_await info(dir, std::move(id));
}

Task<std::optional<int>> ZorvdiskYandex::deleteStatus(std::string path) {
  try {
    QueryParams query{{"path", std::move(path)}};
    const HttpResponse response =
        co_await authorized("DELETE", "/v1/disk/resources", std::move(query));
    co_return response.status;
  } catch (const HttpError& e) {
    logWarning(std::string("yandex: deleting failed: ") + e.what());
  }
  co_return std::nullopt;
}

Task<bool> ZorvdiskYandex::deleteFile(ZorvDir dir, std::string id) {
  if (!isAvailable(dir))
    co_return false;
  // An empty status, from a request that got no answer, equals neither number below and so counts
  // as not deleted.
  const std::optional<int> status = co_await deleteStatus(appPath(dir, id));
  // Already gone counts as deleted.
  co_return status == 204 || status == 404;
}

// Takes back a record that remove() has just written. Unlike deleteFile(), it accepts 202, a
// deletion taken on but not yet finished, and not 404. It needs no availability check, as the
// preceding update() passed one for the same folder.
Task<bool> ZorvdiskYandex::deleteDeletedRecord(std::string id) {
  const std::optional<int> status = co_await deleteStatus(appPath(ZorvDir::deleted, id));
  co_return status == 204 || status == 202;
}

Task<std::optional<ZorvdiskInfoItem>> ZorvdiskYandex::remove(ZorvDir dir, std::string id) {
  if (!isAvailable(dir))
    co_return std::nullopt;
  const auto self = shared_from_this();
  // A record from an earlier removal is reused, and it stays when deleting the file fails, since
  // this call did not write it.
  const std::optional<ZorvdiskInfoItem> existing = co_await info(ZorvDir::deleted, id);
  if (existing) {
    const bool deleted = co_await deleteFile(dir, id);
    if (!deleted)
      co_return std::nullopt;
    co_return existing;
  }
  // The record goes first, so the file does not vanish before other devices can learn why. If it
  // cannot be written, say because the deleted folder is unavailable, the document stays
  // untouched.
  ZorvDiskDoc deletion = ZorvDiskDoc::deleted(id, std::string(zorvDirType(dir)));
  const std::optional<ZorvdiskInfoItem> record =
      co_await update(ZorvDir::deleted, id, std::move(deletion));
  if (!record)
    co_return std::nullopt;
  const bool deleted = co_await deleteFile(dir, id);
  if (deleted)
    co_return record;
  // The deletion was not confirmed, so the fresh record must not go on announcing it. For example,
  // when the DELETE answers 500, the record is taken back and the caller gets none.
  const bool undone = co_await deleteDeletedRecord(id);
  if (!undone)
    logWarning("yandex: a deletion record is left behind after a failed deletion");
  co_return std::nullopt;
}

}  // namespace zorv
