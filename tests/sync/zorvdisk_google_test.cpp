/*
 * Runs the Google Drive client against a fake Drive and checks both what it returns and what it
 * sends. The fixture points the client's addresses at the fake and connects while it is being
 * built, so a test body starts with a working disk_. blockOn drives the client's coroutines to
 * their result; after that the tests read the fake's files, request log and renewal count. Tokens
 * obtained by a renewal are collected in stored_. Interceptors swap chosen answers for failures
 * and stay in force for the calls that follow, while requests they decline are answered by the
 * fake as usual.
 */
#include "sync/zorvdisk_google.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/json.h"
#include "fake_disk/fake_clock_text.h"
#include "fake_disk/fake_google_drive.h"
#include "runtime/main_loop.h"
#include "runtime/when_all.h"
#include "sync/service_addresses.h"
#include "sync/token_renewal.h"
#include "sync/zorvdisk.h"

namespace zorv {
namespace {

using fakes::FakeGoogleDrive;
using fakes::FakeRequest;
using fakes::FakeResponse;

// Type and time are fixed, so two envelopes with the same id and data are equal and give the same
// text. Tests rely on this when they compare stored content, hashes and read results with a
// freshly built envelope.
ZorvDiskDoc envelope(const std::string& id, const std::string& data = "c2VjcmV0") {
  return {.id = id, .data = data, .type = "flow", .updatedAt = "2025-03-01 10:20:30.123456Z"};
}

// The members depend on each other through their initializers, so their order of declaration is
// part of how the fixture works.
class ZorvdiskGoogleTest : public ::testing::Test {
 protected:
  // The relay and the token endpoint are both led to the fake, which lets a test break one and
  // watch the other. The client id is taken from clientId_ at the moment of the call.
  ServiceAddresses addresses() const {
    ServiceAddresses addresses = ServiceAddresses::defaults();
    addresses.googleDriveUrl = fake_.driveUrl();
    addresses.googleUploadUrl = fake_.uploadUrl();
    addresses.googleTokenUrl = fake_.tokenUrl();
    addresses.authRelayUrl = fake_.baseUrl();
    addresses.googleClientId = clientId_;
    return addresses;
  }
  // Client id, access token and refresh token are read when this is called, not when a renewal
  // happens. A test that changes clientId_ therefore has to build a new renewal and connect again.
  RefreshCallback renewal() {
    return makeGoogleRenewal(http_, addresses(), fake_.accessToken(), fake_.refreshToken(),
                             [this](const RenewedTokens& tokens) -> Task<void> {
                               // The callback writes through this, so it must not run after the
                               // fixture is gone.
                               stored_.push_back(tokens);
                               co_return;
                             });
  }
  // Passing {} as refresh gives a client that cannot renew. The access token is the one the fake
  // holds at the time of the call.
  std::shared_ptr<ZorvdiskGoogle> connect(RefreshCallback refresh) {
    ZorvdiskGoogle::Endpoints endpoints{fake_.driveUrl(), fake_.uploadUrl()};
    return blockOn(ZorvdiskGoogle::init(http_, endpoints, std::move(refresh), fake_.accessToken()));
  }
  std::optional<ZorvdiskInfoItem> update(const std::string& id,
                                         const std::string& data = "ZGF0YQ==") {
    return blockOn(disk_->update(ZorvDir::flows, id, envelope(id, data)));
  }
  // Requests that carried the given access token.
  int requestsWithToken(const std::string& token) {
    int count = 0;
    // Counts from the last clearRequests on, or from the start-up of disk_ if the log was not
    // cleared.
    for (const FakeRequest& request : fake_.server().requests())
      count += request.header("authorization") == "Bearer " + token ? 1 : 0;
    return count;
  }

  // Must stay ahead of disk_: the initializer of disk_ calls connect(renewal()), which already
  // uses fake_, clientId_ and http_. Members are destroyed in reverse, so the fixture lets go of
  // the client before the fake it talks to.
  FakeGoogleDrive fake_;
  // Empty unless a test sets it, which leaves the renewal without its fallback to the token
  // endpoint.
  std::string clientId_;
  // Gets one entry for each renewal that hands its tokens over, so its size can be compared with
  // the number expected.
  std::vector<RenewedTokens> stored_;
  std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>();
  std::shared_ptr<ZorvdiskGoogle> disk_ = connect(renewal());
};

TEST_F(ZorvdiskGoogleTest, InitSetsUpTheFoldersInTheAppDataSpaceOnce) {
  ASSERT_NE(disk_, nullptr);
  for (ZorvDir dir : kZorvDirs)
    EXPECT_TRUE(disk_->isAvailable(dir));
  // Drops the requests made while disk_ connected, so the loop below sees those of the second
  // start-up alone.
  fake_.server().clearRequests();
  const auto again = connect({});
  ASSERT_NE(again, nullptr);
  for (const FakeRequest& request : fake_.server().requests()) {
    EXPECT_EQ(request.method, "GET");  // found, none created twice
    EXPECT_EQ(request.param("spaces"), "appDataFolder");
  }
  EXPECT_EQ(connect({}).get() == nullptr, false);
  ZorvdiskGoogle::Endpoints endpoints{fake_.driveUrl(), fake_.uploadUrl()};
  // An empty access token yields no client at all, even with good endpoints.
  EXPECT_EQ(blockOn(ZorvdiskGoogle::init(http_, endpoints, {}, "")), nullptr);
}

TEST_F(ZorvdiskGoogleTest, UpdateCreatesThenReplacesOneFileAndReadGivesItBack) {
  const auto created = update("f1");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->id, "f1");
  EXPECT_TRUE(created->isFile);
  // For this disk the sha256 field carries an MD5 in hex, taken over the whole envelope text and
  // not just its data.
  EXPECT_EQ(created->sha256, fakes::md5Hex(envelope("f1", "ZGF0YQ==").toText()));
  EXPECT_EQ(fake_.find("-flows", "f1").value().content, envelope("f1", "ZGF0YQ==").toText());

  const auto replaced = update("f1", "bmV3");
  ASSERT_TRUE(replaced);
  // The modification time has to grow strictly, because listings are ordered by it.
  EXPECT_GT(replaced->modified, created->modified);
  // Drive allows several files with the same name, so an update that failed to find the first file
  // would leave two here.
  EXPECT_EQ(fake_.fileCount(), 1);
  EXPECT_EQ(blockOn(disk_->read(ZorvDir::flows, "f1")), envelope("f1", "bmV3"));
  EXPECT_EQ(blockOn(disk_->info(ZorvDir::flows, "f1")), replaced);
  EXPECT_EQ(blockOn(disk_->read(ZorvDir::flows, "missing")), std::nullopt);
  // f1 was stored in flows only; the same id looked up in drops must not find it.
  EXPECT_EQ(blockOn(disk_->info(ZorvDir::drops, "f1")), std::nullopt);
}

TEST_F(ZorvdiskGoogleTest, NamesWithQuotesAndBackslashesFindTheirOwnFile) {
  const std::string quoted = "it's";
  // Drive search queries put names in single quotes and escape with a backslash. Unescaped, the
  // quote after "slash" would close the name, and the rest would become a condition that matches
  // other files.
  const std::string hostile = "back\\slash' or name != '";
  ASSERT_TRUE(update(quoted));
  ASSERT_TRUE(update(hostile));
  // If the second name had matched the first file, that file would have been replaced and the
  // count would be 1.
  EXPECT_EQ(fake_.fileCount(), 2);
  const auto read = blockOn(disk_->read(ZorvDir::flows, quoted));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, quoted);
  const auto item = blockOn(disk_->info(ZorvDir::flows, hostile));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->id, hostile);
  // "it" is what remains of "it's" when the name is cut at the quote, so it must not match.
  EXPECT_EQ(blockOn(disk_->info(ZorvDir::flows, "it")), std::nullopt);
}

TEST_F(ZorvdiskGoogleTest, ListingGivesTheFirstPageNewestFirstOnly) {
  for (const char* id : {"a", "b", "c"})
    ASSERT_TRUE(update(id));
  // Writing "a" again makes it the newest. The order is then a, c, b, and a page of two holds a
  // and c.
  ASSERT_TRUE(update("a", "bmV3"));
  fake_.server().clearRequests();
  const auto page = blockOn(disk_->list(ZorvDir::flows, 2));
  ASSERT_TRUE(page);
  // Three files exist, but total is 2: it goes with the page that was fetched, not with the
  // folder.
  EXPECT_EQ(page->total, 2);
  EXPECT_EQ(page->offset, 0);
  EXPECT_EQ(page->limit, 2);
  ASSERT_EQ(page->items.size(), 2u);
  EXPECT_EQ(page->items[0].id, "a");
  EXPECT_EQ(page->items[1].id, "c");
  const FakeRequest& asked = fake_.server().requests().back();
  EXPECT_EQ(asked.param("pageSize"), "2");
  EXPECT_EQ(asked.param("orderBy"), "modifiedTime desc");
  EXPECT_EQ(asked.param("spaces"), "appDataFolder");

  fake_.server().clearRequests();
  // With a limit of 100 and an offset of 100 the answer is none, and the empty log shows that no
  // request was spent on it.
  EXPECT_EQ(blockOn(disk_->list(ZorvDir::flows, 100, 100)), std::nullopt);
  EXPECT_TRUE(fake_.server().requests().empty());
}

TEST_F(ZorvdiskGoogleTest, RemoveDeletesTheFileAndAMissingFileGivesNone) {
  ASSERT_TRUE(update("gone"));
  const auto removed = blockOn(disk_->remove(ZorvDir::flows, "gone"));
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->id, "gone");
  EXPECT_FALSE(removed->modified.empty());
  EXPECT_FALSE(fake_.find("-flows", "gone"));
  // Removal on this disk leaves no record in the deleted folder.
  EXPECT_FALSE(fake_.find("-deleted", "gone"));
  EXPECT_EQ(blockOn(disk_->remove(ZorvDir::flows, "gone")), std::nullopt);
}

TEST_F(ZorvdiskGoogleTest, ARefusedUploadOfANewFileRemovesTheEmptyFileAgain) {
  // Only the content upload is refused; creating and deleting the file still reach the fake. That
  // is the state in which a new file exists without content.
  fake_.server().setInterceptor([](const FakeRequest& r) -> std::optional<FakeResponse> {
    if (r.path.starts_with("/upload/"))
      return FakeResponse::json(403, R"({"error":{"code":403,"message":"Rate Limit Exceeded"}})");
    return std::nullopt;
  });
  EXPECT_EQ(update("orphan"), std::nullopt);
  EXPECT_FALSE(fake_.find("-flows", "orphan"));
  // The count covers the whole fake, so the created file was not left under another name or folder
  // either.
  EXPECT_EQ(fake_.fileCount(), 0);
}

TEST_F(ZorvdiskGoogleTest, TwoConcurrent401sRenewOnceAndBothAreResentWithTheNewToken) {
  ASSERT_TRUE(update("r1"));
  ASSERT_TRUE(update("r2"));
  // Copied before the renewal, since the fake's accessToken() gives the new token afterwards.
  const std::string expired = fake_.accessToken();
  fake_.expireAccessToken();
  fake_.server().clearRequests();
  // The tasks are collected and awaited together, so both reads are under way when the old token
  // is refused. Awaited one after the other, the second would already find the new token.
  std::vector<Task<std::optional<ZorvDiskDoc>>> reads;
  reads.push_back(disk_->read(ZorvDir::flows, "r1"));
  reads.push_back(disk_->read(ZorvDir::flows, "r2"));
  const auto docs = blockOn(whenAll(std::move(reads)));
  ASSERT_TRUE(docs[0] && docs[1]);
  EXPECT_EQ(docs[0]->id, "r1");
  EXPECT_EQ(docs[1]->id, "r2");
  EXPECT_EQ(fake_.renewals(), 1);
  ASSERT_EQ(stored_.size(), 1u);
  EXPECT_EQ(stored_[0].accessToken, fake_.accessToken());
  // One refused request per read: the search for the file, which comes first.
  EXPECT_EQ(requestsWithToken(expired), 2);
  // Each read: find the file, fetch its content, both with the renewed token.
  EXPECT_EQ(requestsWithToken(fake_.accessToken()), 4);
}

TEST_F(ZorvdiskGoogleTest, RenewalFallsBackToTheTokenEndpointAndFailsOnlyOnce) {
  ASSERT_TRUE(update("t1"));
  // Breaks the relay only; the token endpoint keeps answering.
  fake_.server().setInterceptor([](const FakeRequest& r) -> std::optional<FakeResponse> {
    if (r.path == "/api/refresh")
      return FakeResponse{502, "<html>Bad Gateway</html>", "text/html", {}, false};
    return std::nullopt;
  });
  // Without a client id there is nothing to fall back to: one renewal try, one resend, none.
  fake_.expireAccessToken();
  fake_.server().clearRequests();
  EXPECT_EQ(blockOn(disk_->info(ZorvDir::flows, "t1")), std::nullopt);
  EXPECT_EQ(fake_.renewals(), 0);
  EXPECT_EQ(fake_.server().requests().size(), 3u);  // 401, failed relay, resend answered 401

  // Must be set before renewal() is called, because the id is captured there. stored_ is still
  // empty at this point, as the failed attempt delivered no tokens.
  clientId_ = fake_.oauth().clientId();
  disk_ = connect(renewal());
  // From here a renewal also changes the refresh token, so a callback that kept the first one
  // would fail at its second use.
  fake_.setRotateRefreshToken(true);
  fake_.expireAccessToken();
  ASSERT_TRUE(blockOn(disk_->info(ZorvDir::flows, "t1")));
  EXPECT_EQ(fake_.renewals(), 1);
  ASSERT_EQ(stored_.size(), 1u);
  EXPECT_EQ(stored_[0].refreshToken, fake_.refreshToken());
  // The rotated refresh token is the one used next time.
  fake_.expireAccessToken();
  ASSERT_TRUE(blockOn(disk_->info(ZorvDir::flows, "t1")));
  EXPECT_EQ(fake_.renewals(), 2);
}

TEST_F(ZorvdiskGoogleTest, WithoutRenewalA401IsAPlainFailure) {
  // Connected while the token is still valid, so the start-up succeeds and the 401 is met by the
  // read.
  const auto plain = connect({});
  ASSERT_TRUE(update("p1"));
  fake_.expireAccessToken();
  EXPECT_EQ(blockOn(plain->read(ZorvDir::flows, "p1")), std::nullopt);
  EXPECT_EQ(fake_.renewals(), 0);
}

TEST_F(ZorvdiskGoogleTest, MalformedOrFailingAnswersGiveNone) {
  // Has to be stored before an interceptor breaks the search that an update starts with.
  ASSERT_TRUE(update("m1"));
  struct Case {
    const char* name;
    const char* path;  // requests whose path starts with this are answered below
    FakeResponse answer;
  };
  const Case cases[] = {
      {"search not JSON", "/drive/v3/files", FakeResponse::json(200, "{\"files\":")},
      {"search files not a list", "/drive/v3/files", FakeResponse::json(200, R"({"files":{}})")},
      {"server error", "/drive/v3/files", FakeResponse::json(500, R"({"error":{"code":500}})")},
      {"search item of the wrong kind", "/drive/v3/files",
       FakeResponse::json(200, R"({"files":[{"id":"x","name":7}]})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.server().setInterceptor([&c](const FakeRequest& r) -> std::optional<FakeResponse> {
      // The path is compared whole, so requests to "/drive/v3/files/" plus an id still reach the
      // fake. Searching and creating are what get the bad answer.
      if (r.path == c.path)
        return c.answer;
      return std::nullopt;
    });
    EXPECT_EQ(blockOn(disk_->list(ZorvDir::flows, 10)), std::nullopt);
    EXPECT_EQ(blockOn(disk_->update(ZorvDir::flows, "m2", envelope("m2"))), std::nullopt);
    EXPECT_EQ(blockOn(disk_->remove(ZorvDir::flows, "m1")), std::nullopt);
  }
  // Works only because the failed removals above left m1 in place. find looks into the fake
  // directly and is not touched by the interceptor.
  const std::string fileId = fake_.find("-flows", "m1").value().id;
  const std::string content = "/drive/v3/files/" + fileId;
  // Three kinds of bad content: bytes that are not UTF-8, an object lacking fields of the
  // envelope, and JSON that is not an object.
  for (const std::string& body :
       {std::string("\xff\xfe{}"), std::string(R"({"id":"m1"})"), std::string("[]")}) {
    fake_.server().setInterceptor([&](const FakeRequest& r) -> std::optional<FakeResponse> {
      // The search is left alone, so the file is found and the failure comes from its content.
      if (r.path == content && r.param("alt") == "media")
        return FakeResponse{200, body, "application/octet-stream", {}, false};
      return std::nullopt;
    });
    EXPECT_EQ(blockOn(disk_->read(ZorvDir::flows, "m1")), std::nullopt);
  }
}

TEST_F(ZorvdiskGoogleTest, FactoryGivesAGoogleClientWithItsRenewal) {
  const auto disk =
      blockOn(Zorvdisk::init(DiskType::google, renewal(), fake_.accessToken(), addresses(), http_));
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->diskType(), DiskType::google);
  ASSERT_TRUE(blockOn(disk->update(ZorvDir::drops, "d1", envelope("d1"))));
  // The expiry shows that the factory passed the renewal on: without it the info below would give
  // none.
  fake_.expireAccessToken();
  EXPECT_TRUE(blockOn(disk->info(ZorvDir::drops, "d1")));
  EXPECT_EQ(fake_.renewals(), 1);
}

}  // namespace
}  // namespace zorv
