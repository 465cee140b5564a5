#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_disk/fake_http_server.h"
#include "fake_disk/fake_oauth_codes.h"

namespace zorv::fakes {

// Google Drive v3 in the application-data space ("q" queries with their escaping, "spaces",
// "pageSize" and page tokens, "orderBy", "fields", md5Checksum, create/PATCH/media
// upload/delete), the user information service, the OAuth authorize page and token endpoint
// (authorization code with PKCE, refresh grant) and the authorization relay's "/api/refresh". One
// access token is valid at a time: after expireAccessToken() every request answers 401 until a
// renewed token is used.
class FakeGoogleDrive {
 public:
  explicit FakeGoogleDrive(std::string accessToken = "google-access",
                           std::string refreshToken = "google-refresh", std::uint16_t port = 0);

  std::string baseUrl() const { return server_.baseUrl(); }
  std::string driveUrl() const { return baseUrl() + "/drive/v3"; }
  std::string uploadUrl() const { return baseUrl() + "/upload/drive/v3"; }
  std::string tokenUrl() const { return baseUrl() + "/token"; }
  // The root of the authorize page "/o/oauth2/v2/auth" (ZORVAPP_GOOGLE_OAUTH_URL).
  std::string oauthUrl() const { return baseUrl(); }
  // The client id the authorize page and the token endpoint accept.
  FakeOAuthCodes& oauth() { return oauth_; }
  FakeHttpServer& server() { return server_; }

  // The one access token that works now.
  const std::string& accessToken() const { return accessToken_; }
  // The token clients hold stops working; the new one is handed out only by a renewal (or
  // read from accessToken() by a test).
  void expireAccessToken();
  // Renewals answered so far (relay and token endpoint).
  int renewals() const { return renewals_; }
  // Whether renewals hand out a new refresh token too.
  void setRotateRefreshToken(bool rotate) { rotateRefresh_ = rotate; }
  const std::string& refreshToken() const { return refreshToken_; }
  void setEmail(std::string email) { email_ = std::move(email); }

  struct File {
    std::string id;
    std::string name;
    std::string mimeType;
    std::string parent;  // "appDataFolder" or a folder's id
    std::string content;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::uint64_t order = 0;
  };

  // The file of that name in the folder of that name, if any.
  std::optional<File> find(const std::string& folderName, const std::string& name) const;
  int fileCount() const;
  // Adds a file to the named folder (created when missing); gives its id.
  std::string putFile(const std::string& folderName, const std::string& name,
                      const std::string& content);

 private:
  FakeResponse handle(const FakeRequest& request);
  FakeResponse files(const FakeRequest& request, const std::string& rest);
  FakeResponse list(const FakeRequest& request);
  FakeResponse create(const FakeRequest& request);
  FakeResponse upload(const FakeRequest& request, const std::string& id);
  FakeResponse token(const std::map<std::string, std::string>& form);
  FakeResponse renew(const std::string& refreshToken);
  FakeResponse fileAnswer(const FakeRequest& request, const File& file) const;
  std::string newId();
  std::string issueToken();

  std::string accessToken_;
  std::string refreshToken_;
  std::string email_ = "ivan@example.com";
  bool rotateRefresh_ = false;
  int renewals_ = 0;
  std::uint64_t nextId_ = 1;
  std::map<std::string, File> files_;
  FakeOAuthCodes oauth_{"fake-google-client", "Bad Request"};
  FakeHttpServer server_;
};

}  // namespace zorv::fakes
