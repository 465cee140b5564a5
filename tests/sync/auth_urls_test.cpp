/*
 * Compares the sign-in addresses for Google and Yandex with their full expected text, then checks
 * how they are opened. Both builders take their client ids and hosts from a ServiceAddresses
 * value, so the tests need no network. The launch functions build the same addresses and pass them
 * to an opener supplied by the caller.
 */
#include "sync/auth_urls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/main_loop.h"

namespace zorv {
namespace {

ServiceAddresses addresses() {
  ServiceAddresses a = ServiceAddresses::defaults();
  a.googleClientId = "123-abc.apps.googleusercontent.com";
  // The ampersand would start a new parameter if it weren't escaped, so the expected addresses
  // contain "y%26id".
  a.yandexClientId = "y&id";
  a.authRelayUrl = "https://relay.example.com";
  return a;
}

TEST(AuthUrls, GoogleAsksTheRelayForOfflineDriveAccess) {
  EXPECT_EQ(googleAuthUrl(addresses()),
            "https://accounts.google.com/o/oauth2/v2/auth?response_type=code"
            "&client_id=123-abc.apps.googleusercontent.com"
            "&redirect_uri=https%3A%2F%2Frelay.example.com%2F"
            "&scope=openid%20email%20profile%20https://www.googleapis.com/auth/drive.file"
            "%20https://www.googleapis.com/auth/drive.appdata"
            "&access_type=offline&prompt=consent&include_granted_scopes=true");
}

TEST(AuthUrls, YandexPicksTheInternationalOrRussianAddress) {
  ServiceAddresses a = addresses();
  EXPECT_EQ(yandexAuthUrl(a, false),
            "https://oauth.yandex.ru/authorize?response_type=token&client_id=y%26id");
  EXPECT_EQ(yandexAuthUrl(a, true),
            "https://oauth.yandex.com/authorize?response_type=token&client_id=y%26id");
  // A replaced OAuth address wins over the international flag, which otherwise switches .ru to
  // .com.
  a.yandexOauthUrl = "http://127.0.0.1:8765";
  EXPECT_EQ(yandexAuthUrl(a, true),
            "http://127.0.0.1:8765/authorize?response_type=token&client_id=y%26id");
}

TEST(AuthUrls, LaunchingHandsTheAddressToTheOpenerAndGivesItsAnswer) {
  std::vector<std::string> opened;
  bool answer = false;
  // The coroutine uses the captures of this lambda, so opener has to outlive each task; blockOn
  // finishes them within the test.
  const UrlOpener opener = [&](std::string url) -> Task<bool> {
    opened.push_back(std::move(url));
    co_return answer;
  };
  EXPECT_FALSE(blockOn(launchYandexAuth(addresses(), opener)));
  answer = true;
  EXPECT_TRUE(blockOn(launchGoogleAuth(addresses(), opener)));
  EXPECT_EQ(opened, (std::vector<std::string>{yandexAuthUrl(addresses(), false),
                                              googleAuthUrl(addresses())}));
}

}  // namespace
}  // namespace zorv
