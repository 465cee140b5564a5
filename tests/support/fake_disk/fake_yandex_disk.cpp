/*
 * Keeps a cloud folder in memory and answers HTTP requests about it, so a client can list, create,
 * delete, upload and download without the real service. Requests enter through handle(), which
 * picks a method by URL path; resource calls must first carry the token and have their path turned
 * into a key of nodes_. File bytes move in two steps: link() records a path under a numbered link,
 * and transfer() later looks that number up to store or return the content. nodes_ is a flat map
 * from relative path to Node, where folders have entries of their own and parentage is read from
 * the slashes in the keys.
 */
#include "fake_disk/fake_yandex_disk.h"

#include <algorithm>
#include <set>
#include <vector>

#include "documents/json.h"
#include "documents/sha256.h"
#include "fake_disk/fake_clock_text.h"
#include "fake_disk/json_fields_filter.h"

namespace zorv::fakes {
namespace {

FakeResponse error(int status, const std::string& name, const std::string& description) {
  const Json body{{"message", description}, {"description", description}, {"error", name}};
  return {status, body.dump(), "application/json", {}, false};
}

FakeResponse notFound() {
  return error(404, "DiskNotFoundError", "Resource not found.");
}

// The root is the empty string, so "a/b/c" gives "a/b" while the top-level "a" gives "".
std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns the fallback when the parameter is missing, but none when it is present and malformed,
// which the caller turns into a 400. A minus sign is not a digit, so "-1" is refused as well.
std::optional<int> intParam(const FakeRequest& request, const std::string& name, int fallback) {
  if (!request.hasParam(name))
    return fallback;
  const std::string text = request.param(name);
  // Nine digits at most keeps the value at or below 999999999, so std::stoi can't go out of int's
  // range.
  if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit) || text.size() > 9)
    return std::nullopt;
  return std::stoi(text);
}

}  // namespace

// The handler captures `this`, so the object has to stay at one address while the server lives.
// server_ is the last member declared: the state handle() reads is built before it and destroyed
// after it.
FakeYandexDisk::FakeYandexDisk(std::string token, std::uint16_t port)
    : token_(std::move(token)),
      server_([this](const FakeRequest& request) { return handle(request); }, port) {}

// None for a folder as well as for a missing path, so an empty file (an empty string) can be told
// from both.
std::optional<std::string> FakeYandexDisk::content(const std::string& path) const {
  const auto it = nodes_.find(path);
  if (it == nodes_.end() || it->second.isDir)
    return std::nullopt;
  return it->second.content;
}

// Bypasses HTTP and the link steps. Only the immediate parent is added: "-drops/ID" brings
// "-drops" into being if it isn't there.
void FakeYandexDisk::putFile(const std::string& path, const std::string& content) {
  const std::string parent = parentOf(path);
  if (!parent.empty() && !nodes_.contains(parent))
    write(parent, Node{.isDir = true});
  write(path, Node{.isDir = false, .content = content});
}

int FakeYandexDisk::fileCount() const {
  return static_cast<int>(std::count_if(nodes_.begin(), nodes_.end(),
                                        [](const auto& node) { return !node.second.isDir; }));
}

// Stamps and stores a node, replacing what was at the path. An overwrite keeps the creation time
// but gets a new modification time and a new order number, so it moves to the front of a
// newest-first listing.
void FakeYandexDisk::write(const std::string& path, Node node) {
  const std::int64_t moment = nextMoment();
  const auto old = nodes_.find(path);
  node.created = old != nodes_.end() ? old->second.created : moment;
  node.modified = moment;
  node.order = nextOrder_++;
  nodes_[path] = std::move(node);
}

bool FakeYandexDisk::authorized(const FakeRequest& request) const {
  return request.header("authorization") == "OAuth " + token_;
}

// Maps both spellings of the folder to one key without a leading or trailing slash: "app:/x/" and
// "disk:/Applications/Zorvapp/x" both give "x". The root gives an empty string, while none means
// the path lies outside the application's folder, which handle() answers with 403.
std::optional<std::string> FakeYandexDisk::relativePath(const std::string& path) const {
  std::string rest;
  if (path.starts_with("app:/"))
    rest = path.substr(5);
  else if (path.starts_with(std::string(kDiskRoot) + "/"))
    rest = path.substr(std::string(kDiskRoot).size() + 1);
  else if (path == "app:" || path == kDiskRoot)
    return std::string();
  else
    return std::nullopt;
  while (!rest.empty() && rest.back() == '/')
    rest.pop_back();
  return rest;
}

// The order of the checks decides which error a bad request gets: unknown address 404, then wrong
// token 401, missing path 400, path outside the folder 403, and last an unsupported method 405.
FakeResponse FakeYandexDisk::handle(const FakeRequest& request) {
  // Transfer links are served ahead of the token check, because the number in the link is what
  // identifies the file and no Authorization header is asked for.
  if (request.path.starts_with("/upload-target/") || request.path.starts_with("/download/") ||
      request.path.starts_with("/storage/"))
    return transfer(request);
  if (request.path.starts_with("/get-yapic/")) {
    // A PNG signature and a little more: enough to be a picture's bytes for the client.
    return {200, std::string("\x89PNG\r\n\x1a\n", 8) + "fake-avatar", "image/png", {}, false};
  }
  if (request.path == "/info")
    return loginInfo(request);
  if (request.path == "/authorize" && request.method == "GET")
    return oauth_.authorize(request);
  if (request.path == "/token" && request.method == "POST")
    return token(formFields(request.body));
  if (!request.path.starts_with("/v1/disk/resources"))
    return error(404, "NotFoundError", "Resource not found.");
  if (!authorized(request))
    return error(401, "UnauthorizedError", "Unauthorized");
  if (!request.hasParam("path"))
    return error(400, "FieldValidationError", "Error validating field \"path\": required.");
  const std::optional<std::string> path = relativePath(request.param("path"));
  if (!path)
    return error(403, "DiskAccessDeniedError", "Access to the resource is denied.");
  if (request.path == "/v1/disk/resources")
    return resources(request, *path);
  if (request.path == "/v1/disk/resources/upload" && request.method == "GET")
    return link(request, *path, true);
  if (request.path == "/v1/disk/resources/download" && request.method == "GET")
    return link(request, *path, false);
  return error(405, "MethodNotAllowedError", "Method not allowed.");
}

// Serves both grants and ends in the same answer for either. A code grant is judged by oauth_,
// which uses the code up on success; a refresh grant must name the same client id and the current
// refreshToken_. The access token handed out is token_, the very value authorized() compares with,
// so setToken() changes both together.
FakeResponse FakeYandexDisk::token(const std::map<std::string, std::string>& form) {
  const auto grant = form.find("grant_type");
  if (grant != form.end() && grant->second == "authorization_code") {
    if (std::optional<FakeResponse> refused = oauth_.checkCodeGrant(form))
      return *refused;
  } else if (grant != form.end() && grant->second == "refresh_token") {
    const auto client = form.find("client_id");
    const auto refresh = form.find("refresh_token");
    if (client == form.end() || client->second != oauth_.clientId())
      return FakeOAuthCodes::tokenError(400, "invalid_client", "Client not found");
    if (refresh == form.end() || refresh->second != refreshToken_)
      return FakeOAuthCodes::tokenError(400, "invalid_grant", "Token has expired");
  } else {
    return FakeOAuthCodes::tokenError(400, "unsupported_grant_type", "Invalid grant_type");
  }
  // Yandex hands out a year-long access token with its refresh token.
  const Json body{{"access_token", token_},
                  {"expires_in", 31536000},
                  {"refresh_token", refreshToken_},
                  {"token_type", "bearer"}};
  return FakeResponse::json(200, body.dump());
}

FakeResponse FakeYandexDisk::loginInfo(const FakeRequest& request) {
  if (!authorized(request))
    return error(401, "UnauthorizedError", "Unauthorized");
  const Json body{{"id", "1000034426"},
                  {"login", login_},
                  {"client_id", "fake-client"},
                  {"display_name", login_},
                  {"default_avatar_id", "131652443/kt9Gx"},
                  {"is_avatar_empty", false}};
  return FakeResponse::json(200, body.dump());
}

// One method for PUT (create a folder), DELETE and GET on the same address. `path` is already
// relative, with the empty string for the root.
FakeResponse FakeYandexDisk::resources(const FakeRequest& request, const std::string& path) {
  // Answers carry the absolute "disk:/" path even if the client asked with "app:/". Size, hashes
  // and media fields are added for files alone.
  const auto resourceJson = [](const std::string& at, const Node& node) {
    Json json{{"name", at.empty() ? "Zorvapp" : nameOf(at)},
              {"path", at.empty() ? std::string(kDiskRoot) : std::string(kDiskRoot) + "/" + at},
              {"type", node.isDir ? "dir" : "file"},
              {"created", yandexTime(node.created)},
              {"modified", yandexTime(node.modified)},
              {"resource_id", "455675172:" + std::to_string(node.order)},
              {"revision", node.modified}};
    if (!node.isDir) {
      json["size"] = node.content.size();
      json["md5"] = md5Hex(node.content);
      json["sha256"] = sha256FromString(node.content);
      json["mime_type"] = "application/octet-stream";
      json["media_type"] = "data";
    }
    return json;
  };
  // The root isn't looked up in nodes_, so this local node stands for it. It must outlive `node`
  // below, which may refer to it.
  const Node root{.isDir = true};
  const auto found = nodes_.find(path);
  const bool isRoot = path.empty();
  if (request.method == "PUT") {
    // The root counts as existing, so creating it conflicts like any taken path.
    if (isRoot || found != nodes_.end())
      return error(
          409, "DiskPathPointsToExistentDirectoryError",
          "Specified path \"" + request.param("path") + "\" points to existent directory.");
    // Folders are made one level at a time: creating "a/b" before "a" gives 409. A parent that is
    // a file is refused too.
    const std::string parent = parentOf(path);
    if (!parent.empty() && (!nodes_.contains(parent) || !nodes_.at(parent).isDir))
      return error(409, "DiskPathDoesntExistsError", "Specified path doesn't exists.");
    write(path, Node{.isDir = true});
    const Json body{
        {"href", baseUrl() + "/v1/disk/resources?path=" + std::string(kDiskRoot) + "/" + path},
        {"method", "GET"},
        {"templated", false}};
    return FakeResponse::json(201, body.dump());
  }
  if (request.method == "DELETE") {
    if (isRoot || found == nodes_.end())
      return notFound();
    bool hadChildren = false;
    for (auto it = nodes_.begin(); it != nodes_.end();) {
      // The added slash limits the match to what lies inside: deleting "a" takes "a/x" but leaves
      // "ab". erase() returns the next iterator, which keeps the walk valid while entries go.
      if (it->first.starts_with(path + "/")) {
        hadChildren = true;
        it = nodes_.erase(it);
      } else {
        ++it;
      }
    }
    nodes_.erase(path);
    // A folder that had content answers 202 with an operation link, whereas a file or an empty
    // folder answers 204. In both cases the entries are already gone when the answer is sent.
    if (hadChildren) {
      const Json body{{"href", baseUrl() + "/v1/disk/operations/op-" + std::to_string(nextLink_++)},
                      {"method", "GET"},
                      {"templated", false}};
      return FakeResponse::json(202, body.dump());
    }
    return {204, "", "application/json; charset=utf-8", {}, false};
  }
  if (request.method != "GET")
    return error(405, "MethodNotAllowedError", "Method not allowed.");
  if (!isRoot && found == nodes_.end())
    return notFound();
  const Node& node = isRoot ? root : found->second;
  Json json = resourceJson(path, node);
  if (node.isDir) {
    const std::optional<int> limit = intParam(request, "limit", 20);
    const std::optional<int> offset = intParam(request, "offset", 0);
    if (!limit || !offset)
      return error(400, "FieldValidationError", "Error validating field \"limit\" or \"offset\".");
    // Walking the map yields keys in order, so the direct children start out sorted by name. The
    // pointers stay valid because nothing below changes nodes_.
    std::vector<std::pair<std::string, const Node*>> children;
    for (const auto& [at, child] : nodes_) {
      if (parentOf(at) == path && at != path)
        children.emplace_back(at, &child);
    }
    const std::string sort = request.param("sort");
    if (sort == "-modified" || sort == "modified") {
      const bool newestFirst = sort == "-modified";
      // Times are compared in whole seconds and the write order settles ties. Modified values
      // 5200000 (order 3) and 5900000 (order 4) both reduce to 5, so "-modified" lists order 4
      // first.
      std::ranges::sort(children, [newestFirst](const auto& a, const auto& b) {
        const auto keyA = std::pair(a.second->modified / 1000000, a.second->order);
        const auto keyB = std::pair(b.second->modified / 1000000, b.second->order);
        return newestFirst ? keyA > keyB : keyA < keyB;
      });
    } else if (!sort.empty() && sort != "name" && sort != "-name") {
      return error(400, "FieldValidationError", "Error validating field \"sort\".");
    }
    Json items = Json::array();
    // An offset past the end gives an empty page, not an error. With 5 children, offset 4 and
    // limit 2, one item is returned while `total` still says 5. Both numbers have at most nine
    // digits, so their sum fits an int.
    for (int i = *offset; i < static_cast<int>(children.size()) && i < *offset + *limit; ++i)
      items.push_back(resourceJson(children[i].first, *children[i].second));
    json["_embedded"] =
        Json{{"sort", sort},      {"items", items},       {"limit", *limit},
             {"offset", *offset}, {"path", json["path"]}, {"total", children.size()}};
  }
  // Filtering comes last so that a selection can reach into "_embedded" too.
  if (request.hasParam("fields"))
    json = filterJsonFields(json, request.param("fields"));
  return FakeResponse::json(200, json.dump());
}

// Issues a link without moving any bytes. An upload link leaves nodes_ untouched until the PUT
// arrives, and a download link remembers the path, not the content.
FakeResponse FakeYandexDisk::link(const FakeRequest& request, const std::string& path,
                                  bool upload) {
  // The number is taken before the checks, so a refused request uses one up as well; delete
  // operations draw from the same counter.
  const std::string id = std::to_string(nextLink_++);
  if (upload) {
    const std::string parent = parentOf(path);
    if (path.empty() || (!parent.empty() && !nodes_.contains(parent)))
      return error(409, "DiskPathDoesntExistsError", "Specified path doesn't exists.");
    if (nodes_.contains(path) && request.param("overwrite") != "true")
      return error(409, "DiskResourceAlreadyExistsError", "Resource already exists.");
    uploadLinks_[id] = path;
    const Json body{{"operation_id", "op-" + id},
                    {"href", baseUrl() + "/upload-target/" + id},
                    {"method", "PUT"},
                    {"templated", false}};
    return FakeResponse::json(200, body.dump());
  }
  const auto found = nodes_.find(path);
  if (found == nodes_.end() || found->second.isDir)
    return notFound();
  downloadLinks_[id] = path;
  const Json body{{"href", baseUrl() + "/download/" + id + "?filename=" + nameOf(path) +
                               "&disposition=attachment"},
                  {"method", "GET"},
                  {"templated", false}};
  return FakeResponse::json(200, body.dump());
}

// Splits "/download/7" into kind "download" and id "7". handle() lets through only prefixes that
// end in a slash, so the second slash is there to be found.
FakeResponse FakeYandexDisk::transfer(const FakeRequest& request) {
  const auto slash = request.path.find('/', 1);
  const std::string kind = request.path.substr(1, slash - 1);
  const std::string id = request.path.substr(slash + 1);
  const std::string html = "<html><body>Gone</body></html>";
  if (kind == "upload-target") {
    const auto it = uploadLinks_.find(id);
    if (it == uploadLinks_.end() || request.method != "PUT")
      return {404, html, "text/html", {}, false};
    // Other statuses are sent back without storing the body, which lets a test play a failed or
    // still pending upload. The link stays registered, so the same address can be tried again.
    if (uploadStatus_ == 200 || uploadStatus_ == 201)
      write(it->second, Node{.isDir = false, .content = request.body});
    return {uploadStatus_, "", "", {}, false};
  }
  const auto it = downloadLinks_.find(id);
  if (it == downloadLinks_.end() || request.method != "GET")
    return {410, html, "text/html", {}, false};
  // The storage address reuses the id and comes back to this method with kind "storage", which
  // skips this branch and so ends the redirect after one hop.
  if (kind == "download" && redirectDownloads_)
    return {302, "", "", {{"Location", baseUrl() + "/storage/" + id}}, false};
  // The content is looked up now, so a file overwritten since the link was issued gives its new
  // bytes and a deleted one gives 410.
  const std::optional<std::string> bytes = content(it->second);
  if (!bytes)
    return {410, html, "text/html", {}, false};
  return {200, *bytes, "text/plain", {}, false};
}

}  // namespace zorv::fakes
