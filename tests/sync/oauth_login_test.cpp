/*
 * Runs the browser sign-in end to end against fake Yandex and Google services, then its parts
 * alone: the loopback listener, the code exchange and the refresh grant. The opener made by
 * browser stands in for the user: it records the address in opened_ and spawns a visit, which
 * fetches a page on the same loop while the sign-in waits for its redirect. Later, redirectAnswers
 * takes the redirect address out of opened_ to see whether the listener has closed. The requests
 * logged by the fakes show which endpoints were asked.
 */
#include "sync/oauth_login.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts_fixture.h"
#include "fake_disk/fake_google_drive.h"
#include "fake_disk/fake_yandex_disk.h"
#include "runtime/main_loop.h"
#include "runtime/scheduler.h"
#include "runtime/sleep.h"
#include "runtime/spawn.h"
#include "sync/account_info.h"
#include "sync/auth_list_cubit.h"
#include "sync/http_client.h"
#include "sync/oauth_code_exchange.h"
#include "sync/oauth_error.h"
#include "sync/token_renewal.h"

namespace zorv {
namespace {

using fakes::FakeRequest;
using Kind = OAuthError::Kind;

// The value of a query parameter of an address, unescaped.
std::string queryValue(const std::string& url, const std::string& name) {
  // Without a '?' find gives npos, and npos + 1 wraps to 0, so the whole text is then read as
  // parameters.
  const std::size_t start = url.find('?');
  std::string value;
  GHashTable* params =
      g_uri_parse_params(url.c_str() + start + 1, -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  // The table owns the found text, so it is copied before the table is released. A missing
  // parameter gives an empty string.
  if (const auto* found = static_cast<const char*>(g_hash_table_lookup(params, name.c_str())))
    value = found;
  g_hash_table_unref(params);
  return value;
}

// Turns the loop for a moment, so a close that waits for an answer to be written runs.
void settle() {
  blockOn([]() -> Task<void> { co_await sleep(std::chrono::milliseconds(50)); }());
}

// Both fakes, an accounts store in a temporary folder, and a "browser" that fetches what the
// sign-in opens, following the fake's redirect back to the loopback listener.
class OAuthLoginTest : public testing::AccountsFixture {
 protected:
  OAuthLoginTest() {
    // The base fixture's members, the store among them, are ready when this body runs. The list
    // gets an AccountInfo that asks the fakes.
    accounts_ =
        std::make_unique<AuthListCubit>(*store_, std::make_shared<AccountInfo>(addresses()));
  }

  ServiceAddresses addresses() {
    ServiceAddresses a = ServiceAddresses::defaults();
    a.yandexLoginUrl = yandex_.baseUrl();
    a.yandexAvatarUrl = yandex_.baseUrl();
    a.yandexOauthUrl = yandex_.oauthUrl();
    a.yandexClientId = yandex_.oauth().clientId();
    a.googleApiUrl = google_.baseUrl();
    a.googleOauthUrl = google_.oauthUrl();
    a.googleTokenUrl = google_.tokenUrl();
    a.googleClientId = google_.oauth().clientId();
    // The relay points at the Google fake too, so a request to it would show up in that server's
    // log.
    a.authRelayUrl = google_.baseUrl();
    return a;
  }

  // Records the address; visits what `where` makes of it (nothing when it gives none) and
  // answers `opened`.
  UrlOpener browser(std::function<std::optional<std::string>(const std::string&)> where,
                    bool opened = true) {
    // The captures are copies because the opener is called after browser has returned. The visit
    // is spawned, not awaited, so the opener answers at once and the sign-in can go on while the
    // page is fetched.
    return [this, where, opened](std::string url) -> Task<bool> {
      opened_ = url;
      if (const std::optional<std::string> target = where(url))
        spawn(visit(*target));
      co_return opened;
    };
  }
  static std::optional<std::string> sameAddress(const std::string& url) { return url; }

  // Takes the address by value, since a spawned coroutine can outlive the caller's string. A fetch
  // that throws adds no page.
  Task<void> visit(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    Task<HttpResponse> sent = browserHttp_->send(std::move(request));
    pages_.push_back(co_await sent);
  }

  // Whether the redirect address of the last sign-in still answers.
  bool redirectAnswers() {
    // The listener closes after its answer is written, so the loop has to turn before the port is
    // tried.
    settle();
    HttpRequest request;
    request.url = queryValue(opened_, "redirect_uri");
    try {
      // Whatever status comes back means the port is open, even a 404; HttpError alone counts as
      // closed.
      blockOn(browserHttp_->send(std::move(request)));
      return true;
    } catch (const HttpError&) {
      return false;
    }
  }

  // Every request the token endpoints got.
  std::vector<FakeRequest> tokenRequests() {
    std::vector<FakeRequest> found;
    // Yandex's requests come first in the result and Google's after them, whatever the order in
    // time.
    for (fakes::FakeHttpServer* server : {&yandex_.server(), &google_.server()}) {
      for (const FakeRequest& request : server->requests()) {
        if (request.path == "/token")
          found.push_back(request);
      }
    }
    return found;
  }

  // The client of the pretend browser; the sign-in is not given it.
  std::shared_ptr<HttpClient> browserHttp_ = std::make_shared<HttpClient>();
  std::string opened_;
  std::vector<HttpResponse> pages_;
};

TEST_F(OAuthLoginTest, TheWholeFlowLinksTheAccountOnBothDisks) {
  struct Case {
    DiskType disk;
    AuthTokenAnswer answer;
    std::string id;
    std::string authorizePath;
  };
  for (const Case& c :
       {Case{DiskType::yandex, AuthTokenAnswer::addedYandex, "ivan@yandex", "/authorize"},
        Case{DiskType::google, AuthTokenAnswer::addedGoogle, "ivan@google", "/o/oauth2/v2/auth"}}) {
    SCOPED_TRACE(c.id);
    OAuthLogin login(c.disk, addresses());
    EXPECT_EQ(blockOn(loginAndLink(login, c.disk, *accounts_, browser(sameAddress))), c.answer);

    // The client follows the fake's redirect to the listener by itself, so one visit gives one
    // page: the listener's final one.
    ASSERT_EQ(pages_.size(), 1u);
    EXPECT_EQ(pages_[0].status, 200);
    EXPECT_NE(pages_[0].body.find("You can close this tab"), std::string::npos);
    // Both disks run in one fixture, so the page of the first must not be counted for the second.
    pages_.clear();
    EXPECT_NE(opened_.find(c.authorizePath + "?"), std::string::npos);
    EXPECT_EQ(queryValue(opened_, "code_challenge_method"), "S256");
    EXPECT_TRUE(queryValue(opened_, "redirect_uri").starts_with("http://127.0.0.1:"));
    EXPECT_FALSE(redirectAnswers());

    const std::optional<AuthDoc> account = blockOn(store_->get(c.id));
    ASSERT_TRUE(account);
    if (c.disk == DiskType::yandex) {
      EXPECT_EQ(account->token, "yandex-token");
      EXPECT_EQ(account->refresh, yandex_.refreshToken());
    } else {
      EXPECT_EQ(account->token, google_.accessToken());
      EXPECT_EQ(account->refresh, google_.refreshToken());
    }
  }
  // The exchanges carried the verifier; no log line carries a token, a code or a verifier.
  const std::vector<FakeRequest> exchanges = tokenRequests();
  // One exchange for each disk; a repeated or missing one would change the count.
  ASSERT_EQ(exchanges.size(), 2u);
  std::vector<std::string> secrets = {"yandex-token", yandex_.refreshToken(), google_.accessToken(),
                                      google_.refreshToken(), "fake-code-"};
  for (const FakeRequest& exchange : exchanges) {
    // A form body has no '?', so one is put in front to let queryValue read it.
    const std::string verifier = queryValue("?" + exchange.body, "code_verifier");
    // Asserted before the search below: an empty verifier would be found at position 0 of every
    // log line.
    ASSERT_EQ(verifier.size(), 43u);
    secrets.push_back(verifier);
  }
  for (const std::string& line : logLines_) {
    for (const std::string& secret : secrets)
      EXPECT_EQ(line.find(secret), std::string::npos) << "a log line carries a secret";
  }
}

TEST_F(OAuthLoginTest, AnAnswerThatIsNotAGoodRedirectFailsClearlyAndLinksNothing) {
  // Makes a visit that skips the authorize page and goes straight to the listener. The word STATE
  // becomes the real state of the sign-in: with state abc, "?state=STATE" turns into the redirect
  // address plus "?state=abc".
  const auto redirectWith = [](std::string query) {
    return [query](const std::string& url) -> std::optional<std::string> {
      std::string filled = query;
      const std::size_t at = filled.find("STATE");
      if (at != std::string::npos)
        filled.replace(at, 5, queryValue(url, "state"));
      return queryValue(url, "redirect_uri") + filled;
    };
  };
  // `where` picks the page to visit, `opened` is what the opener answers, and `deny` makes the
  // fake's authorize page refuse.
  struct Case {
    std::string name;
    std::function<std::optional<std::string>(const std::string&)> where;
    bool opened;
    bool deny;
    Kind kind;
  };
  // The rows also fix the order of the checks: a wrong or absent state fails although a code is
  // there, and an error parameter wins over a code that comes with it.
  const Case cases[] = {
      {"another state", redirectWith("?code=c1&state=not-ours"), true, false, Kind::stateMismatch},
      {"no state", redirectWith("?code=c1"), true, false, Kind::stateMismatch},
      {"error redirect", sameAddress, true, true, Kind::denied},
      {"error with our state but a code too",
       redirectWith("?error=access_denied&code=c1&state=STATE"), true, false, Kind::denied},
      {"no code", redirectWith("?state=STATE"), true, false, Kind::noCode},
      {"opener failed", [](const std::string&) { return std::nullopt; }, false, false,
       Kind::openFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each row, so the refusal of one does not carry over to the next.
    yandex_.oauth().setDenyAccess(c.deny);
    OAuthLogin login(DiskType::yandex, addresses());
    try {
      blockOn(loginAndLink(login, DiskType::yandex, *accounts_, browser(c.where, c.opened)));
      ADD_FAILURE() << "linked";
    } catch (const OAuthError& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.what();
    }
    EXPECT_FALSE(redirectAnswers());
  }
  EXPECT_TRUE(stored().empty());
  // No token endpoint was asked in any row, so each failure came before the exchange.
  EXPECT_TRUE(tokenRequests().empty());
}

TEST_F(OAuthLoginTest, CancelAndTimeoutEndTheWaitAndCloseThePort) {
  // The opener reports success but nobody visits the page, so the wait can end only by cancel or
  // timeout.
  const auto nowhere = [](const std::string&) -> std::optional<std::string> {
    return std::nullopt;
  };
  {
    OAuthLogin login(DiskType::google, addresses());
    // Fires while blockOn turns the loop, so the cancel arrives in the middle of the wait.
    currentScheduler().startTimer(std::chrono::milliseconds(50), [&login] { login.cancel(); });
    try {
      blockOn(login.authorize(browser(nowhere)));
      ADD_FAILURE() << "signed in";
    } catch (const OAuthError& e) {
      EXPECT_EQ(e.kind(), Kind::cancelled);
    }
    EXPECT_FALSE(redirectAnswers());
  }
  {
    // The third argument is the time limit, cut to 100 ms so the test need not sit out the
    // default.
    OAuthLogin login(DiskType::google, addresses(), std::chrono::milliseconds(100));
    try {
      blockOn(login.authorize(browser(nowhere)));
      ADD_FAILURE() << "signed in";
    } catch (const OAuthError& e) {
      EXPECT_EQ(e.kind(), Kind::timedOut);
    }
    EXPECT_FALSE(redirectAnswers());
  }
  EXPECT_TRUE(tokenRequests().empty());
}

TEST_F(OAuthLoginTest, TheListenerServesOnlyTheRedirectPath) {
  OAuthLoopbackListener listener("s1");
  const std::string root = "http://127.0.0.1:" + std::to_string(listener.port());
  EXPECT_EQ(listener.redirectUri(), root + "/oauth/callback");
  struct Case {
    std::string method;
    std::string path;
  };
  // None of these may end the wait: the last two carry a valid code and state, but one has a
  // longer path and the other is a POST.
  for (const Case& c : {Case{"GET", "/"}, Case{"GET", "/favicon.ico"},
                        Case{"GET", "/oauth/callback/x?code=c&state=s1"},
                        Case{"POST", "/oauth/callback?code=c&state=s1"}}) {
    HttpRequest request{.method = c.method, .url = root + c.path};
    EXPECT_EQ(blockOn(browserHttp_->send(std::move(request))).status, 404) << c.path;
  }
  EXPECT_TRUE(listener.listening());
  // The visit is only spawned here; it makes progress when waitForCode below turns the loop. The
  // code arrives unescaped, with %20 as a space.
  spawn(visit(listener.redirectUri() + "?code=the%20code&state=s1"));
  EXPECT_EQ(blockOn(listener.waitForCode()), "the code");
  settle();
  EXPECT_FALSE(listener.listening());
}

TEST_F(OAuthLoginTest, TheTokenEndpointsRefuseABadGrantAsTheRealOnesDo) {
  // Holds a reference to the fake's OAuth part, which belongs to the fixture and outlives the
  // loop.
  struct Fake {
    std::string name;
    fakes::FakeOAuthCodes& oauth;
    std::string tokenUrl;
  };
  // `spoil` changes one field of an otherwise good exchange, and `error` is the text the failure
  // must mention.
  struct Case {
    std::string name;
    std::function<void(CodeExchange&)> spoil;
    std::string error;
  };
  // Nothing is fetched from this address; it only has to be the same text on the authorize page
  // and in the exchange.
  const std::string redirect = "http://127.0.0.1:9/oauth/callback";
  // Belongs to the code_challenge used in newCode below; pkce_test.cpp checks the same pair.
  const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
  const Case cases[] = {
      {"wrong verifier", [](CodeExchange& e) { e.verifier += "x"; }, "invalid_grant"},
      {"unknown code", [](CodeExchange& e) { e.code = "made-up"; }, "invalid_grant"},
      {"other redirect", [](CodeExchange& e) { e.redirectUri += "2"; }, "redirect_uri_mismatch"},
      {"other client", [](CodeExchange& e) { e.clientId = "someone-else"; }, "invalid_client"},
  };
  const std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  for (const Fake& fake : {Fake{"yandex", yandex_.oauth(), yandex_.oauthUrl() + "/token"},
                           Fake{"google", google_.oauth(), google_.tokenUrl()}}) {
    // A code as the authorize page hands it out for the verifier's challenge.
    const auto newCode = [&] {
      // Asks the fake's authorize page directly, without HTTP or a listener, and reads the code
      // from the redirect in its first header.
      FakeRequest page;
      page.query = {{"response_type", "code"},
                    {"client_id", fake.oauth.clientId()},
                    {"redirect_uri", redirect},
                    {"state", "s"},
                    {"code_challenge", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"},
                    {"code_challenge_method", "S256"}};
      const fakes::FakeResponse answer = fake.oauth.authorize(page);
      EXPECT_EQ(answer.status, 302);
      return queryValue(answer.headers.at(0).second, "code");
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(fake.name + ": " + c.name);
      // Each row takes a fresh code, so the refusal comes from the spoiled field and not from a
      // code already used.
      CodeExchange exchange{fake.tokenUrl, fake.oauth.clientId(), newCode(), verifier, redirect};
      // Copied before spoiling, which may replace it; the error message must not repeat the real
      // code.
      const std::string code = exchange.code;
      c.spoil(exchange);
      try {
        blockOn(exchangeAuthorizationCode(http, exchange));
        ADD_FAILURE() << "exchanged";
      } catch (const OAuthError& e) {
        EXPECT_EQ(e.kind(), Kind::exchangeFailed);
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find(code), std::string::npos);
      }
    }
    // The right grant passes once; the same code a second time is refused.
    CodeExchange exchange{fake.tokenUrl, fake.oauth.clientId(), newCode(), verifier, redirect};
    EXPECT_FALSE(blockOn(exchangeAuthorizationCode(http, exchange)).accessToken.empty());
    EXPECT_THROW(blockOn(exchangeAuthorizationCode(http, exchange)), OAuthError);
  }
}

TEST_F(OAuthLoginTest, RefreshGrantsRenewAndAGoogleClientOfOurOwnNeverAsksTheRelay) {
  const std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  // The refresh grant of both token endpoints, with the right client and another.
  const std::optional<RenewedTokens> atYandex = blockOn(renewAtTokenEndpoint(
      http, yandex_.oauthUrl() + "/token", yandex_.oauth().clientId(), yandex_.refreshToken()));
  ASSERT_TRUE(atYandex);
  EXPECT_EQ(atYandex->accessToken, "yandex-token");
  // A refused refresh gives an empty result, where a refused code exchange throws.
  EXPECT_FALSE(blockOn(renewAtTokenEndpoint(http, yandex_.oauthUrl() + "/token", "someone-else",
                                            yandex_.refreshToken())));
  EXPECT_FALSE(blockOn(
      renewAtTokenEndpoint(http, google_.tokenUrl(), "someone-else", google_.refreshToken())));

  // An account of the browser sign-in renews at the token endpoint; its refresh token never
  // goes to the relay.
  google_.expireAccessToken();
  // Leaves in the log only what the renewal below sends.
  google_.server().clearRequests();
  const RefreshCallback renew =
      makeGoogleRenewal(http, addresses(), "old-access", google_.refreshToken(), {});
  EXPECT_EQ(blockOn(renew()), google_.accessToken());
  for (const FakeRequest& request : google_.server().requests())
    EXPECT_NE(request.path, "/api/refresh");
  // The refused try with the other client is not counted, only the renewal that went through.
  EXPECT_EQ(google_.renewals(), 1);
}

}  // namespace
}  // namespace zorv
