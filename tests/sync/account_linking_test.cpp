/*
 * Runs account linking end to end: a token goes through AuthListCubit, login and avatar are
 * fetched over HTTP from two local fakes, and the resulting AuthDoc lands in a real store in a
 * temporary folder. The fixture redirects the service addresses to the fakes, and blockOn turns
 * the cubit's tasks into plain calls. Tests then compare the answer, the stored records and the
 * list the cubit publishes, which must agree. The link tests cover the step before that, from a
 * URI to the same cubit, and the captured log lines are searched for token values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts_fixture.h"
#include "documents/base64.h"
#include "fake_disk/fake_google_drive.h"
#include "fake_disk/fake_yandex_disk.h"
#include "runtime/main_loop.h"
#include "sync/account_info.h"
#include "sync/auth_link.h"
#include "sync/auth_list_cubit.h"

namespace zorv {
namespace {

using fakes::FakeRequest;
using fakes::FakeResponse;

// The explicit length 8 covers the PNG signature alone. The fakes have to serve exactly these
// bytes, because the tests compare the stored avatar with their Base64 form.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n", 8) + "fake-avatar";

// Both fakes, an accounts store in a temporary folder and the cubit under test.
class AccountLinkingTest : public testing::AccountsFixture {
 protected:
  // The base fixture has already built the store and started the fakes when this body runs, so
  // their addresses can be read here. The cubit is created last because it needs both the store
  // and the account client.
  AccountLinkingTest() {
    ServiceAddresses addresses = ServiceAddresses::defaults();
    addresses.yandexLoginUrl = yandex_.baseUrl();
    addresses.yandexAvatarUrl = yandex_.baseUrl();
    addresses.googleApiUrl = google_.baseUrl();
    info_ = std::make_shared<AccountInfo>(addresses);
    accounts_ = std::make_unique<AuthListCubit>(*store_, info_);
  }

  // Waits for the linking task to finish. An error inside the task is rethrown to the caller,
  // which the HttpError test relies on.
  AuthTokenAnswer link(std::optional<std::string> token, const std::string& type,
                       std::optional<std::string> refresh = std::nullopt) {
    return blockOn(accounts_->addToken(std::move(token), type, std::move(refresh)));
  }
  // Answers requests on the path with the given answer, on either fake.
  static void answerOn(fakes::FakeHttpServer& server, const std::string& path,
                       FakeResponse response) {
    // Path and answer are captured by value because the handler outlives this call. Returning
    // nullopt lets the fake give its usual answer, so a case can break the avatar request while
    // the login request still works.
    server.setInterceptor([path, response](const FakeRequest& request) {
      return request.path == path ? std::optional(response) : std::nullopt;
    });
  }

  std::shared_ptr<AccountInfo> info_;
};

// One row of the linking table: what the user brings, how the fakes are changed first, and what
// must be answered and stored.
struct LinkCase {
  std::string name;
  std::optional<std::string> token;
  std::string type;
  std::function<void(fakes::FakeYandexDisk&, fakes::FakeGoogleDrive&)> setUp;  // may be empty
  AuthTokenAnswer answer;
  std::string id;  // the stored account; empty when nothing is stored
  bool hasAvatar;
};

// A failed login leaves the store empty, while a missing or refused avatar still links the
// account, just without a picture.
TEST_F(AccountLinkingTest, AddTokenAnswersAndStoresAsTheProviderAnswers) {
  // One byte over the limit, with a good status and an image type, so that size is the one reason
  // left for dropping the picture.
  const FakeResponse bigPicture{200, std::string(AccountInfo::kMaxAvatarBytes + 1, 'x'),
                                "image/png"};
  const std::vector<LinkCase> cases = {
      {"yandex", "yandex-token", "yandex", {}, AuthTokenAnswer::addedYandex, "ivan@yandex", true},
      {"google", "google-access", "google", {}, AuthTokenAnswer::addedGoogle, "ivan@google", true},
      {"no token", std::nullopt, "yandex", {}, AuthTokenAnswer::emptyToken, "", false},
      {"empty token", "", "google", {}, AuthTokenAnswer::emptyToken, "", false},
      {"unknown disk name", "t", "dropbox", {}, AuthTokenAnswer::emptyDisk, "", false},
      {"disk without a client", "t", "local", {}, AuthTokenAnswer::unknownDisk, "", false},
      {"yandex empty login", "yandex-token", "yandex",
       [](auto& yandex, auto&) { yandex.setLogin(""); }, AuthTokenAnswer::emptyLogin, "", false},
      {"google wrong token", "stolen", "google", {}, AuthTokenAnswer::emptyLogin, "", false},
      {"google e-mail without @", "google-access", "google",
       [](auto&, auto& google) { google.setEmail("ivan.petrov"); }, AuthTokenAnswer::addedGoogle,
       "ivan.petrov@google", true},
      {"yandex without an avatar id", "yandex-token", "yandex",
       [](auto& yandex, auto&) {
         // With a null avatar id the login is still usable: "olga" gives the id "olga@yandex" and
         // no avatar.
         answerOn(yandex.server(), "/info",
                  FakeResponse::json(200, R"({"login":"olga","default_avatar_id":null})"));
       },
       AuthTokenAnswer::addedYandex, "olga@yandex", false},
      {"yandex avatar missing", "yandex-token", "yandex",
       [](auto& yandex, auto&) {
         // Just the picture request gets the 404, so this row shows that a failed avatar download
         // doesn't undo the link.
         answerOn(yandex.server(), "/get-yapic/131652443/kt9Gx/islands-50",
                  FakeResponse::json(404, "{}"));
       },
       AuthTokenAnswer::addedYandex, "ivan@yandex", false},
      {"google without a picture", "google-access", "google",
       [](auto&, auto& google) {
         answerOn(google.server(), "/oauth2/v2/userinfo",
                  FakeResponse::json(200, R"({"email":"anna@example.com"})"));
       },
       AuthTokenAnswer::addedGoogle, "anna@google", false},
      {"google picture over plain http to another host", "google-access", "google",
       [](auto&, auto& google) {
         // The picture address comes from the service's answer. Plain http to a host that isn't
         // loopback costs the account its avatar, not the link.
         answerOn(google.server(), "/oauth2/v2/userinfo",
                  FakeResponse::json(
                      200, R"({"email":"anna@example.com","picture":"http://10.1.2.3/a.png"})"));
       },
       AuthTokenAnswer::addedGoogle, "anna@google", false},
      {"google picture too large", "google-access", "google",
       [bigPicture](auto&, auto& google) {
         answerOn(google.server(), "/avatar/ivan.png", bigPicture);
       },
       AuthTokenAnswer::addedGoogle, "ivan@google", false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows reuse the same tokens, so a record left from an earlier row would turn the next answer
    // into duplicateToken. Removal goes straight to the store, past the cubit, and the loop runs
    // over a copy that the removals can't disturb.
    for (const AuthDoc& doc : stored())
      blockOn(store_->remove(doc.id));
    // Undoes what the previous row changed, such as the empty login or a replaced answer. This
    // must come before setUp, or it would wipe the row's own changes.
    yandex_.server().setInterceptor({});
    google_.server().setInterceptor({});
    yandex_.setLogin("ivan");
    google_.setEmail("ivan@example.com");
    if (c.setUp)
      c.setUp(yandex_, google_);

    EXPECT_EQ(link(c.token, c.type), c.answer);
    const std::vector<AuthDoc> docs = stored();
    // An empty id means that linking was refused, so the store must have stayed empty and there is
    // no record to look at.
    if (c.id.empty()) {
      EXPECT_TRUE(docs.empty());
      continue;
    }
    // Has to stop the test on failure, since the checks below index the first record.
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].id, c.id);
    EXPECT_EQ(docs[0].token, c.token);
    // Cuts at the last @: "ivan.petrov@google" has it at position 11, which leaves "ivan.petrov"
    // as the login.
    EXPECT_EQ(docs[0].login, c.id.substr(0, c.id.rfind('@')));
    EXPECT_FALSE(docs[0].hasKey());
    EXPECT_EQ(docs[0].avatar, c.hasAvatar ? std::optional(encodeBase64(kPicture)) : std::nullopt);
    // The published list must match the store without a separate reload by the caller.
    EXPECT_EQ(accounts_->state().list, docs);
  }
}

// The account id decides which record is replaced, and the token decides whether there is anything
// to do. A new token for a known account overwrites the whole record, so key and refresh token
// don't survive.
TEST_F(AccountLinkingTest, RelinkingReplacesTheRecordAndDropsItsKeyButTheSameTokenIsADuplicate) {
  ASSERT_EQ(link("google-access", "google", "refresh-1"), AuthTokenAnswer::addedGoogle);
  EXPECT_EQ(stored().at(0).refresh, "refresh-1");
  // Gives the record a key, so the next lines can tell an untouched record from one that was
  // written again without it.
  blockOn(accounts_->updateToken(stored().at(0).withKey("k")));
  EXPECT_EQ(link("google-access", "google"), AuthTokenAnswer::duplicateToken);
  EXPECT_TRUE(stored().at(0).hasKey());

  // The fake now has another access token for the same user, so linking it yields the same id with
  // a different token.
  google_.expireAccessToken();
  ASSERT_EQ(link(google_.accessToken(), "google"), AuthTokenAnswer::addedGoogle);
  const std::vector<AuthDoc> docs = stored();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].token, google_.accessToken());
  // The second link came without a refresh token, and the earlier "refresh-1" isn't carried over.
  EXPECT_EQ(docs[0].refresh, std::nullopt);
  EXPECT_FALSE(docs[0].key);
}

// Linking has two halves: resolveToken asks the provider and returns a complete account, and
// storeAccount writes it. The first half must leave both the store and the published list empty,
// so a caller can still drop the account.
TEST_F(AccountLinkingTest, ResolvingATokenStoresNothingUntilTheAccountIsStored) {
  const ResolvedToken resolved = blockOn(accounts_->resolveToken("yandex-token", "yandex", "r1"));
  EXPECT_EQ(resolved.answer, AuthTokenAnswer::addedYandex);
  ASSERT_TRUE(resolved.account);
  EXPECT_EQ(resolved.account->id, "ivan@yandex");
  EXPECT_EQ(resolved.account->login, "ivan");
  EXPECT_EQ(resolved.account->diskType, DiskType::yandex);
  EXPECT_EQ(resolved.account->avatar, encodeBase64(kPicture));
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(accounts_->state().list.empty());

  EXPECT_EQ(blockOn(accounts_->storeAccount(*resolved.account)), AuthTokenAnswer::addedYandex);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].refresh, "r1");
  EXPECT_EQ(accounts_->state().list.size(), 1u);
  // A token linked meanwhile (another confirmation, another window) is not stored twice.
  EXPECT_EQ(blockOn(accounts_->storeAccount(*resolved.account)), AuthTokenAnswer::duplicateToken);
  // Once the token is stored, resolving it reports the duplicate and returns no account to store.
  const ResolvedToken again = blockOn(accounts_->resolveToken("yandex-token", "yandex", {}));
  EXPECT_EQ(again.answer, AuthTokenAnswer::duplicateToken);
  EXPECT_FALSE(again.account);
}

// A token that Yandex refuses raises HttpError, unlike a wrong Google token, which is answered
// with emptyLogin. A 200 answer whose body isn't JSON counts as an HttpError too.
TEST_F(AccountLinkingTest, YandexLoginErrorsReachTheCallerWithoutTheTokenAndStoreNothing) {
  EXPECT_THROW(link("secret-yandex-token", "yandex"), HttpError);
  answerOn(yandex_.server(), "/info", {200, "<html>", "text/html"});
  try {
    link("yandex-token", "yandex");
    // Without this line the test would pass when nothing is thrown, because the check on the
    // message sits in the handler.
    ADD_FAILURE() << "no error";
  } catch (const HttpError& e) {
    EXPECT_EQ(std::string(e.what()).find("token"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(stored().empty());
  for (const std::string& line : logLines_)
    EXPECT_EQ(line.find("secret-yandex-token"), std::string::npos) << line;
}

// Two accounts are linked so that the test also shows the other one staying in the list.
TEST_F(AccountLinkingTest, DeleteTokenRemovesTheAccountAndReloadsTheList) {
  ASSERT_EQ(link("yandex-token", "yandex"), AuthTokenAnswer::addedYandex);
  ASSERT_EQ(link("google-access", "google"), AuthTokenAnswer::addedGoogle);
  EXPECT_EQ(blockOn(accounts_->deleteToken("ivan@yandex")), AuthTokenAnswer::deleted);
  ASSERT_EQ(accounts_->state().list.size(), 1u);
  EXPECT_EQ(accounts_->state().list[0].id, "ivan@google");
}

// A link counts as an auth link by its host or its whole path, while canLink also needs a known
// disk type and a token.
TEST(AuthLinkParsing, TakesHostOrPathAuthAndTheThreeParameters) {
  struct Case {
    std::string uri;
    bool isLink;
    bool canLink;
    std::optional<std::string> type, token, refresh;
  };
  // Values are percent-decoded, so "a%2Bb%2F%3D" reads as "a+b/=", and the first of two tokens
  // wins. A broken escape such as %zz rejects the whole link, whereas an encoded zero byte keeps
  // the link but drops all its parameters. "/api/auth" and "drop/x/auth" don't match, because auth
  // must be the host or the full path, not the last step.
  const std::vector<Case> cases = {
      {"app.zorvapp.Zorvapp://auth?type=google&token=t1&refresh=r1", true, true, "google", "t1",
       "r1"},
      {"app.zorvapp.Zorvapp:/auth?token=a%2Bb%2F%3D&type=yandex", true, true, "yandex",
       "a+b/=", std::nullopt},
      {"https://relay.example.com/auth?type=yandex&token=t", true, true, "yandex", "t",
       std::nullopt},
      {"app.zorvapp.Zorvapp://auth?type=yandex&token=first&token=second", true, true, "yandex",
       "first", std::nullopt},
      {"app.zorvapp.Zorvapp://auth?type=dropbox&token=t", true, false, "dropbox", "t",
       std::nullopt},
      {"app.zorvapp.Zorvapp://auth?type=google", true, false, "google", std::nullopt, std::nullopt},
      {"app.zorvapp.Zorvapp://auth", true, false, std::nullopt, std::nullopt, std::nullopt},
      {"app.zorvapp.Zorvapp://auth?type=yandex&token=%zz", false, false, {}, {}, {}},
      {"app.zorvapp.Zorvapp://auth?type=yandex&token=a%00b", true, false, std::nullopt,
       std::nullopt, std::nullopt},
      {"app.zorvapp.Zorvapp://drop/x/auth?type=yandex&token=t", false, false, {}, {}, {}},
      {"https://relay.example.com/api/auth?type=yandex&token=t", false, false, {}, {}, {}},
      {"no link at all", false, false, {}, {}, {}},
      {std::string("app.zorvapp.Zorvapp://auth?type=yandex&token=t") + '\0' + "x",
       false,
       false,
       {},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const std::optional<AuthLink> link = parseAuthLink(c.uri);
    ASSERT_EQ(link.has_value(), c.isLink);
    // Rows that are no link have nothing further to compare, and reading the empty optional would
    // be undefined.
    if (!link)
      continue;
    EXPECT_EQ(link->canLink(), c.canLink);
    EXPECT_EQ(link->type, c.type);
    EXPECT_EQ(link->token, c.token);
    EXPECT_EQ(link->refresh, c.refresh);
  }
}

// The same URI may arrive twice, and the second time must end in duplicateToken instead of a
// second record.
TEST_F(AccountLinkingTest, AnIncomingLinkLinksOnceLogsOnlyNamesAndPassesItsQueryOn) {
  const std::string uri = "app.zorvapp.Zorvapp://auth?type=google&token=google-access&refresh=r9";
  const auto first = blockOn(handleAuthLink(*accounts_, uri));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->answer, AuthTokenAnswer::addedGoogle);
  EXPECT_EQ(first->link.query, "type=google&token=google-access&refresh=r9");
  EXPECT_EQ(stored().at(0).refresh, "r9");
  EXPECT_EQ(blockOn(handleAuthLink(*accounts_, uri))->answer, AuthTokenAnswer::duplicateToken);

  // A link for an unsupported disk still returns a result, but without an answer, since no linking
  // was tried. Its extra parameter decodes to "<b>", a name chosen by the sender.
  const auto other = blockOn(handleAuthLink(*accounts_, "x://auth?type=dropbox&token=t&%3Cb%3E=1"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->answer, std::nullopt);
  // A URI that is no auth link gives no result at all, which differs from a result without an
  // answer.
  EXPECT_EQ(blockOn(handleAuthLink(*accounts_, "x://drop?type=google&token=t")), std::nullopt);

  // Known parameter names are logged as they are and an unknown one as "?", so text from the link
  // can't get into the log.
  EXPECT_NE(std::find(logLines_.begin(), logLines_.end(),
                      "uriLinkListener: link with parameters type, token, refresh"),
            logLines_.end());
  EXPECT_NE(std::find(logLines_.begin(), logLines_.end(),
                      "uriLinkListener: link with parameters type, token, ?"),
            logLines_.end());
  for (const std::string& line : logLines_) {
    EXPECT_EQ(line.find("google-access"), std::string::npos) << line;
    EXPECT_EQ(line.find("r9"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace zorv
