#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "fake_disk/fake_http_server.h"
#include "fake_disk/fake_oauth_codes.h"

namespace zorv::fakes {

// Yandex Disk's REST interface, its transfer links, the login information and the avatar
// service, answering as the real ones do (status codes, error bodies, "fields=", "sort=",
// "limit"/"offset", absolute "disk:/" paths in answers). Only the application's folder exists:
// "app:/x" and "disk:/Applications/Zorvapp/x" name the same resource.
class FakeYandexDisk {
 public:
  static constexpr const char* kDiskRoot = "disk:/Applications/Zorvapp";

  explicit FakeYandexDisk(std::string token = "yandex-token", std::uint16_t port = 0);

  // REST root, login information and avatar service all live here.
  std::string baseUrl() const { return server_.baseUrl(); }
  FakeHttpServer& server() { return server_; }
  // The OAuth root: "/authorize" and "/token" (ZORVAPP_YANDEX_OAUTH_URL).
  std::string oauthUrl() const { return baseUrl(); }
  FakeOAuthCodes& oauth() { return oauth_; }
  const std::string& refreshToken() const { return refreshToken_; }

  void setToken(std::string token) { token_ = std::move(token); }
  void setLogin(std::string login) { login_ = std::move(login); }
  // The status of the upload PUT (201 normally; 202 means "not stored yet").
  void setUploadStatus(int status) { uploadStatus_ = status; }
  // Whether a download link answers with a redirect to the storage host (the default).
  void setRedirectDownloads(bool redirect) { redirectDownloads_ = redirect; }

  // Paths relative to the application folder, e.g. "-drops/ID".
  bool exists(const std::string& path) const { return nodes_.contains(path); }
  std::optional<std::string> content(const std::string& path) const;
  // Creates the parent folder when missing.
  void putFile(const std::string& path, const std::string& content);
  int fileCount() const;

 private:
  struct Node {
    bool isDir = false;
    std::string content{};
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::uint64_t order = 0;  // breaks ties of equal modification seconds, newest first
  };

  FakeResponse handle(const FakeRequest& request);
  FakeResponse resources(const FakeRequest& request, const std::string& path);
  FakeResponse link(const FakeRequest& request, const std::string& path, bool upload);
  FakeResponse transfer(const FakeRequest& request);
  FakeResponse loginInfo(const FakeRequest& request);
  FakeResponse token(const std::map<std::string, std::string>& form);
  std::optional<std::string> relativePath(const std::string& path) const;
  bool authorized(const FakeRequest& request) const;
  void write(const std::string& path, Node node);

  std::string token_;
  std::string refreshToken_ = "yandex-refresh";
  std::string login_ = "ivan";
  int uploadStatus_ = 201;
  bool redirectDownloads_ = true;
  std::uint64_t nextOrder_ = 1;
  std::uint64_t nextLink_ = 1;
  std::map<std::string, Node> nodes_;
  std::map<std::string, std::string> uploadLinks_;    // link id → path
  std::map<std::string, std::string> downloadLinks_;  // link id → path
  FakeOAuthCodes oauth_{"fake-yandex-client", "Code has expired"};
  FakeHttpServer server_;
};

}  // namespace zorv::fakes
