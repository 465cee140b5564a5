#pragma once

#include <map>
#include <optional>
#include <string>

#include "fake_disk/fake_http_server.h"

namespace zorv::fakes {

// Form fields of an application/x-www-form-urlencoded body.
std::map<std::string, std::string> formFields(const std::string& body);

// The authorization code grant with PKCE (S256) as Google and Yandex run it for a desktop client
// with a loopback redirect: the authorize page redirects at once (no person to ask), the token
// endpoint checks the code against what the page was given.
class FakeOAuthCodes {
 public:
  // `invalidGrantText` is the provider's error_description for a bad code or verifier.
  FakeOAuthCodes(std::string clientId, std::string invalidGrantText);

  const std::string& clientId() const { return clientId_; }
  // The authorize page redirects with error=access_denied, as when the person says no.
  void setDenyAccess(bool deny) { denyAccess_ = deny; }

  // GET of the authorize page: 302 to redirect_uri with code and state; a 400 page for an unknown
  // client, a redirect address off the loopback, or a missing S256 challenge.
  FakeResponse authorize(const FakeRequest& request);
  // Checks a grant_type=authorization_code form: none when it passes (the code is used up),
  // otherwise the token endpoint's error answer.
  std::optional<FakeResponse> checkCodeGrant(const std::map<std::string, std::string>& form);
  // The token endpoint's error answer.
  static FakeResponse tokenError(int status, const std::string& error,
                                 const std::string& description);

 private:
  struct Grant {
    std::string challenge;
    std::string redirectUri;
  };

  std::string clientId_;
  std::string invalidGrantText_;
  bool denyAccess_ = false;
  int nextCode_ = 1;
  std::map<std::string, Grant> codes_;
};

}  // namespace zorv::fakes
