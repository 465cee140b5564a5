/*
 * Plays Drive from memory. handle() routes by path: the relay, authorize, token and avatar paths
 * come before the bearer check, and whatever follows needs the current access token. Files and
 * folders share one map keyed by id and name their parent by id, so lookups by name and deletes
 * scan the map. One counter, nextId_, feeds ids, token names and the order stamps that settle ties
 * in listings.
 */
#include "fake_disk/fake_google_drive.h"

#include <glib.h>

#include <algorithm>
#include <vector>

#include "documents/json.h"
#include "documents/timestamp.h"
#include "fake_disk/drive_query_matcher.h"
#include "fake_disk/fake_clock_text.h"
#include "fake_disk/fake_oauth_codes.h"
#include "fake_disk/json_fields_filter.h"

namespace zorv::fakes {
namespace {

constexpr const char* kFolderMime = "application/vnd.google-apps.folder";

// The message goes in twice, at the top and inside the errors array. The status text is left out
// when empty; of the callers here, only unauthorized() gives one.
FakeResponse error(int status, const std::string& reason, const std::string& message,
                   const std::string& status_text = "") {
  Json body{{"error",
             {{"code", status},
              {"message", message},
              {"errors",
               Json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})}}}};
  if (!status_text.empty())
    body["error"]["status"] = status_text;
  return FakeResponse::json(status, body.dump());
}

FakeResponse unauthorized() {
  FakeResponse response =
      error(401, "authError",
            "Request had invalid authentication credentials. Expected OAuth 2 access token, "
            "login cookie or other valid authentication credential.",
            "UNAUTHENTICATED");
  response.headers.emplace_back("WWW-Authenticate",
                                "Bearer realm=\"https://accounts.google.com/\", "
                                "error=\"invalid_token\"");
  return response;
}

FakeResponse fileNotFound(const std::string& id) {
  return error(404, "notFound", "File not found: " + id + ".");
}

// The object that a "fields" parameter selects from. Folders get no checksum or size, and the size
// is written as a string, not a number.
Json fullJson(const FakeGoogleDrive::File& file) {
  Json json{{"kind", "drive#file"},
            {"id", file.id},
            {"name", file.name},
            {"mimeType", file.mimeType},
            {"parents", Json::array({file.parent})},
            {"createdTime", googleTime(file.created)},
            {"modifiedTime", googleTime(file.modified)}};
  if (file.mimeType != kFolderMime) {
    json["md5Checksum"] = md5Hex(file.content);
    json["size"] = std::to_string(file.content.size());
  }
  return json;
}

// The answer when "fields" is not sent: four keys only, so a client that needs times, parents or
// the checksum must ask for them.
Json defaultFileJson(const FakeGoogleDrive::File& file) {
  return Json{
      {"kind", "drive#file"}, {"id", file.id}, {"name", file.name}, {"mimeType", file.mimeType}};
}

}  // namespace

// The handler captures this. server_ is the last member declared, so all that handle() uses is
// built before the server starts and destroyed after it stops. Keep it last.
FakeGoogleDrive::FakeGoogleDrive(std::string accessToken, std::string refreshToken,
                                 std::uint16_t port)
    : accessToken_(std::move(accessToken)),
      refreshToken_(std::move(refreshToken)),
      server_([this](const FakeRequest& request) { return handle(request); }, port) {}

// Builds a new accepted token from the counter and the old token, so the one a client holds no
// longer matches in handle(). With counter 5, "a" becomes "expired-5-a". The refresh token is left
// alone, so renew() still works.
void FakeGoogleDrive::expireAccessToken() {
  accessToken_ = "expired-" + std::to_string(nextId_++) + "-" + accessToken_;
}

std::string FakeGoogleDrive::newId() {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id = "1";
  std::uint64_t n = nextId_++ * 2654435761u;
  for (int i = 0; i < 20; ++i) {
    id += kAlphabet[n % 62];
    // The added term keeps n from running down to zero. For small counters division alone would
    // get there after a few rounds and fill the rest of the id with "A".
    n = n / 62 + 7919 * (i + 1);
  }
  // The part before the counter has a fixed length of 21 characters and the counter differs on
  // each call, so no two ids are equal.
  return id + std::to_string(nextId_);
}

// Overwrites the accepted token, so the one before it stops working at once.
std::string FakeGoogleDrive::issueToken() {
  accessToken_ = "ya29.fake-" + std::to_string(nextId_++);
  return accessToken_;
}

// Names need not be unique: every folder of that name is searched, and the first match in id order
// wins. The result is a copy, which later requests do not change.
std::optional<FakeGoogleDrive::File> FakeGoogleDrive::find(const std::string& folderName,
                                                           const std::string& name) const {
  for (const auto& [id, folder] : files_) {
    if (folder.name != folderName || folder.mimeType != kFolderMime)
      continue;
    for (const auto& [fileId, file] : files_) {
      if (file.parent == id && file.name == name)
        return file;
    }
  }
  return std::nullopt;
}

int FakeGoogleDrive::fileCount() const {
  return static_cast<int>(std::count_if(files_.begin(), files_.end(), [](const auto& entry) {
    return entry.second.mimeType != kFolderMime;
  }));
}

// Does not look for a file of the same name, so a second call adds another one beside it. If
// several folders share the name, the last in id order receives the file. A new folder and its
// file get the same moment but different order stamps.
std::string FakeGoogleDrive::putFile(const std::string& folderName, const std::string& name,
                                     const std::string& content) {
  std::string folderId;
  for (const auto& [id, folder] : files_) {
    if (folder.name == folderName && folder.mimeType == kFolderMime)
      folderId = id;
  }
  const std::int64_t moment = nextMoment();
  if (folderId.empty()) {
    folderId = newId();
    files_[folderId] =
        File{folderId, folderName, kFolderMime, "appDataFolder", "", moment, moment, nextId_++};
  }
  const std::string id = newId();
  files_[id] = File{id, name, "application/json", folderId, content, moment, moment, nextId_++};
  return id;
}

FakeResponse FakeGoogleDrive::handle(const FakeRequest& request) {
  if (request.path == "/api/refresh" && request.method == "POST") {
    // With exceptions turned off, bad JSON gives a discarded value, which the object test below
    // refuses just like an array or a bare string.
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("refresh_token") || !body["refresh_token"].is_string())
      return FakeResponse::json(400, R"({"error":"invalid_request"})");
    return renew(body["refresh_token"].get<std::string>());
  }
  if (request.path == "/o/oauth2/v2/auth" && request.method == "GET")
    return oauth_.authorize(request);
  if (request.path == "/token" && request.method == "POST")
    return token(formFields(request.body));
  if (request.path.starts_with("/avatar/"))
    return {200, std::string("\x89PNG\r\n\x1a\n", 8) + "fake-avatar", "image/png", {}, false};
  // The whole header value is compared, so the scheme must be spelt "Bearer" with one space after
  // it. A missing header reads as empty and gets the 401 too.
  if (request.header("authorization") != "Bearer " + accessToken_)
    return unauthorized();
  if (request.path == "/oauth2/v2/userinfo") {
    Json info{{"id", "1234567890"},
              {"email", email_},
              {"verified_email", true},
              {"name", "Ivan"},
              {"picture", baseUrl() + "/avatar/ivan.png"}};
    if (request.hasParam("fields"))
      info = filterJsonFields(info, request.param("fields"));
    return FakeResponse::json(200, info.dump());
  }
  if (request.path.starts_with("/upload/drive/v3/files/"))
    return upload(request, request.path.substr(std::string("/upload/drive/v3/files/").size()));
  if (request.path == "/drive/v3/files")
    return files(request, "");
  // A path that ends in the slash leaves an empty rest, which files() treats as the collection.
  if (request.path.starts_with("/drive/v3/files/"))
    return files(request, request.path.substr(std::string("/drive/v3/files/").size()));
  return error(404, "notFound", "Not Found");
}

// Serves both grants. For a code, checkCodeGrant() returns an answer only to refuse; otherwise
// tokens are issued here, without counting as a renewal. A refresh goes on to renew(), which the
// relay path shares.
FakeResponse FakeGoogleDrive::token(const std::map<std::string, std::string>& form) {
  const auto grant = form.find("grant_type");
  if (grant != form.end() && grant->second == "authorization_code") {
    if (std::optional<FakeResponse> refused = oauth_.checkCodeGrant(form))
      return *refused;
    // Offline access was asked for, so the first exchange hands out the refresh token.
    const Json body{{"access_token", issueToken()},
                    {"expires_in", 3599},
                    {"refresh_token", refreshToken_},
                    {"scope", "https://www.googleapis.com/auth/drive.appdata"},
                    {"token_type", "Bearer"}};
    return FakeResponse::json(200, body.dump());
  }
  const auto refresh = form.find("refresh_token");
  if (grant == form.end() || grant->second != "refresh_token" || refresh == form.end())
    return FakeOAuthCodes::tokenError(400, "unsupported_grant_type", "Invalid grant_type.");
  // The relay request is read for its refresh token alone, so the client id is checked here and
  // not in renew().
  const auto client = form.find("client_id");
  if (client == form.end() || client->second != oauth_.clientId())
    return FakeOAuthCodes::tokenError(401, "invalid_client", "The OAuth client was not found.");
  return renew(refresh->second);
}

// A wrong refresh token changes nothing: the access token stays valid and renewals_ is not raised.
// A right one ends the old access token at once.
FakeResponse FakeGoogleDrive::renew(const std::string& refreshToken) {
  if (refreshToken != refreshToken_)
    return FakeResponse::json(
        400,
        R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})");
  ++renewals_;
  Json body{{"access_token", issueToken()},
            {"expires_in", 3599},
            {"scope", "https://www.googleapis.com/auth/drive.appdata"},
            {"token_type", "Bearer"}};
  // With rotation on, the refresh token just used is refused next time, so the client must store
  // the one in this answer.
  if (rotateRefresh_) {
    refreshToken_ = "refresh-" + std::to_string(nextId_++);
    body["refresh_token"] = refreshToken_;
  }
  return FakeResponse::json(200, body.dump());
}

FakeResponse FakeGoogleDrive::fileAnswer(const FakeRequest& request, const File& file) const {
  if (!request.hasParam("fields"))
    return FakeResponse::json(200, defaultFileJson(file).dump());
  return FakeResponse::json(200, filterJsonFields(fullJson(file), request.param("fields")).dump());
}

// An empty rest means the collection (list or create); otherwise it is the id of one file or
// folder.
FakeResponse FakeGoogleDrive::files(const FakeRequest& request, const std::string& rest) {
  if (rest.empty()) {
    if (request.method == "GET")
      return list(request);
    if (request.method == "POST")
      return create(request);
    return error(405, "methodNotAllowed", "Method not allowed");
  }
  const auto found = files_.find(rest);
  if (found == files_.end())
    return fileNotFound(rest);
  File& file = found->second;
  if (request.method == "DELETE") {
    // The list grows while it is walked: each round adds the children of one entry, so a folder
    // takes its whole subtree along. Folder A holding folder B with file C gives A, B, C. The loop
    // goes by index because push_back may move the storage.
    std::vector<std::string> doomed{rest};
    for (std::size_t i = 0; i < doomed.size(); ++i) {
      for (const auto& [id, child] : files_) {
        if (child.parent == doomed[i])
          doomed.push_back(id);
      }
    }
    // Erasing waits until the scan is over, since it would break the iterator of the loop above.
    // The reference file must not be used after this.
    for (const std::string& id : doomed)
      files_.erase(id);
    return {204, "", "", {}, false};
  }
  if (request.method == "PATCH") {
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object())
      return error(400, "parseError", "Parse Error");
    // The time is checked before anything is stored, so a bad value leaves the name and the rest
    // of the file as they were.
    if (body.contains("modifiedTime")) {
      const std::optional<std::int64_t> moment =
          body["modifiedTime"].is_string() ? parseTimestamp(body["modifiedTime"].get<std::string>())
                                           : std::nullopt;
      if (!moment)
        return error(400, "invalid", "Invalid value for: modifiedTime");
      // Cut to whole milliseconds, the finest step googleTime() can show: 1234567 becomes 1234000.
      file.modified = *moment / 1000 * 1000;
    }
    if (body.contains("name") && body["name"].is_string())
      file.name = body["name"].get<std::string>();
    // A new stamp places the file after others with an equal modification time in an ascending
    // list.
    file.order = nextId_++;
    return fileAnswer(request, file);
  }
  if (request.method != "GET")
    return error(405, "methodNotAllowed", "Method not allowed");
  if (request.param("alt") == "media") {
    if (file.mimeType == kFolderMime)
      return error(403, "fileNotDownloadable", "Only files with binary content can be downloaded.");
    return {200, file.content, "application/octet-stream", {}, false};
  }
  return fileAnswer(request, file);
}

// Filters, sorts, cuts out one page and then selects fields. No paging state is kept between
// requests: the token is an index into the freshly sorted matches, so files changed between two
// pages can shift what the next page holds.
FakeResponse FakeGoogleDrive::list(const FakeRequest& request) {
  std::optional<DriveFileMatcher> matcher;
  if (request.hasParam("q")) {
    matcher = parseDriveQuery(request.param("q"));
    if (!matcher)
      return error(400, "invalid", "Invalid Value");
  }
  int pageSize = 100;
  if (request.hasParam("pageSize")) {
    const std::string text = request.param("pageSize");
    // Six digits at most, so std::stoi cannot overflow. Zero is refused below, and anything above
    // 1000 is lowered to 1000.
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), ::isdigit))
      return error(400, "invalid", "Invalid value for: pageSize");
    pageSize = std::stoi(text);
    if (pageSize < 1)
      return error(400, "invalid", "Invalid value for: pageSize");
    pageSize = std::min(pageSize, 1000);
  }
  // Pointers into files_, valid because the map is not changed during this call.
  std::vector<const File*> matches;
  // Files of the application-data space show up only when that space is asked for.
  if (request.param("spaces").find("appDataFolder") != std::string::npos) {
    for (const auto& [id, file] : files_) {
      const std::string parent = file.parent;
      // Without "q" everything matches, folders included. The trashed flag is passed as false
      // throughout, since a delete removes entries outright.
      if (!matcher || (*matcher)({file.name, file.mimeType, parent, false}))
        matches.push_back(&file);
    }
  }
  const std::string orderBy = request.param("orderBy");
  if (orderBy == "modifiedTime desc" || orderBy == "modifiedTime") {
    const bool desc = orderBy.ends_with("desc");
    // Order settles equal times, so the sequence is the same on each request. With stamps 3 and 7
    // at one moment, descending puts 7 first.
    std::ranges::sort(matches, [desc](const File* a, const File* b) {
      const auto keyA = std::pair(a->modified, a->order);
      const auto keyB = std::pair(b->modified, b->order);
      return desc ? keyA > keyB : keyA < keyB;
    });
  } else if (orderBy.empty()) {
    // Without "orderBy" the files come in the order they were last written, oldest first.
    std::ranges::sort(matches, [](const File* a, const File* b) { return a->order < b->order; });
  } else {
    return error(400, "invalid", "Invalid value for: orderBy");
  }
  std::size_t start = 0;
  if (request.hasParam("pageToken")) {
    const std::string token = request.param("pageToken");
    if (!token.starts_with("~!!~page-"))
      return error(400, "invalid", "Invalid Value");
    // The prefix is nine characters long, so "~!!~page-100" starts at index 100. A start beyond
    // the last match gives an empty page.
    start = std::stoul(token.substr(9));
  }
  Json answer{{"kind", "drive#fileList"}, {"incompleteSearch", false}};
  const std::size_t end = std::min(matches.size(), start + static_cast<std::size_t>(pageSize));
  // A token is sent only while matches remain. With 250 matches and pages of 100, the first two
  // answers carry page-100 and page-200 and the third carries none.
  if (end < matches.size())
    answer["nextPageToken"] = "~!!~page-" + std::to_string(end);
  Json list = Json::array();
  for (std::size_t i = start; i < end; ++i)
    list.push_back(request.hasParam("fields") ? fullJson(*matches[i])
                                              : defaultFileJson(*matches[i]));
  answer["files"] = list;
  // The filter gets the whole answer, so the selection covers nextPageToken as well as the file
  // entries.
  if (request.hasParam("fields"))
    answer = filterJsonFields(answer, request.param("fields"));
  return FakeResponse::json(200, answer.dump());
}

// Makes an entry with empty content; the bytes come through upload() afterwards. Equal names in
// one folder are accepted, each with its own id.
FakeResponse FakeGoogleDrive::create(const FakeRequest& request) {
  const Json body = Json::parse(request.body, nullptr, false);
  if (!body.is_object())
    return error(400, "parseError", "Parse Error");
  std::string parent = "root";
  if (body.contains("parents")) {
    if (!body["parents"].is_array() || body["parents"].size() != 1 ||
        !body["parents"][0].is_string())
      return error(403, "cannotAddParent", "Increasing the number of parents is not allowed.");
    parent = body["parents"][0].get<std::string>();
    if (parent != "appDataFolder" && !files_.contains(parent))
      return fileNotFound(parent);
  }
  // Only a body without "parents" arrives here as root. Naming "root" outright ends in the 404
  // above, as no entry has that id.
  if (parent == "root")
    return error(403, "insufficientScopes", "The app may only use the application data folder.");
  const std::int64_t moment = nextMoment();
  // Braced values are evaluated from left to right, so newId() takes its counter value before the
  // order stamp does.
  File file{newId(),
            body.value("name", std::string("Untitled")),
            body.value("mimeType", std::string("application/octet-stream")),
            parent,
            "",
            moment,
            moment,
            nextId_++};
  files_[file.id] = file;
  return fileAnswer(request, file);
}

// The raw body replaces the whole content, while name, type, parent and creation time stay. An
// unknown id is a 404: upload never creates a file.
FakeResponse FakeGoogleDrive::upload(const FakeRequest& request, const std::string& id) {
  if (request.method != "PATCH")
    return error(405, "methodNotAllowed", "Method not allowed");
  if (request.param("uploadType") != "media")
    return error(400, "invalid", "Invalid value for: uploadType");
  const auto found = files_.find(id);
  if (found == files_.end())
    return fileNotFound(id);
  File& file = found->second;
  file.content = request.body;
  file.modified = nextMoment();
  file.order = nextId_++;
  return fileAnswer(request, file);
}

}  // namespace zorv::fakes
