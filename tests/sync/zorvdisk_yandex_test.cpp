/*
 * Runs the Yandex Disk client against a fake disk and checks its results, the files it leaves and
 * the requests it makes. The fixture connects with the token the fake accepts, which also creates
 * the folders, and the tests then drive disk_ through blockOn. Reading takes two steps, a request
 * for a link and a download from the storage path, and interceptors break either one on its own.
 * Removal writes a record to the deleted folder, so those tests look at two places. Most failures
 * come back as an empty result, while a listing that cannot be understood throws.
 */
#include "sync/zorvdisk_yandex.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "documents/json.h"
#include "documents/sha256.h"
#include "fake_disk/fake_yandex_disk.h"
#include "runtime/main_loop.h"
#include "sync/disk_answer_error.h"
#include "sync/service_addresses.h"
#include "sync/zorvdisk.h"

namespace zorv {
namespace {

using fakes::FakeRequest;
using fakes::FakeResponse;
using fakes::FakeYandexDisk;

// The type is "drop" whatever folder the document goes to; id and data are what tell two envelopes
// apart, so a fresh one can be compared with stored text.
ZorvDiskDoc envelope(const std::string& id, const std::string& data = "c2VjcmV0") {
  return {.id = id, .data = data, .type = "drop", .updatedAt = "2025-03-01 10:20:30.123456Z"};
}

// The fake, the HTTP client and the disk client are built in that order, since each later step of
// connecting needs the earlier ones.
class ZorvdiskYandexTest : public ::testing::Test {
 protected:
  // A refused token still gives a client, only one whose folders are unavailable, so a non-null
  // result does not mean that the token was accepted.
  std::shared_ptr<ZorvdiskYandex> connect(const std::string& token) {
    return blockOn(ZorvdiskYandex::init(http_, fake_.baseUrl(), token));
  }
  std::optional<ZorvdiskInfoItem> update(const std::string& id, ZorvDir dir = ZorvDir::drops) {
    return blockOn(disk_->update(dir, id, envelope(id)));
  }
  // Requests to the REST root or the transfer hosts that match.
  int countRequests(const std::function<bool(const FakeRequest&)>& match) {
    int count = 0;
    // Looks at requests since the last clearRequests, or since the fixture connected.
    for (const FakeRequest& request : fake_.server().requests())
      count += match(request) ? 1 : 0;
    return count;
  }

  // Must be declared before disk_, whose initializer already sends requests to it.
  FakeYandexDisk fake_;
  std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>();
  std::shared_ptr<ZorvdiskYandex> disk_ = connect("yandex-token");
};

TEST_F(ZorvdiskYandexTest, InitCreatesTheFiveFoldersAndTakesExistingOnes) {
  for (const char* folder : {"-apps", "-drops", "-flows", "-audio", "-deleted"})
    EXPECT_TRUE(fake_.exists(folder)) << folder;
  const auto again = connect("yandex-token");  // every creation now answers 409
  for (ZorvDir dir : kZorvDirs)
    EXPECT_TRUE(again->isAvailable(dir));
}

TEST_F(ZorvdiskYandexTest, WrongTokenLeavesEveryFolderUnavailableAndSendsNothingMore) {
  // The client is made, but no folder becomes available. The calls below have to stop at that and
  // answer none by themselves.
  const auto stranger = connect("stolen-token");
  ASSERT_NE(stranger, nullptr);
  // Start-up did send requests with the refused token; they are cleared so that the final check
  // covers only the five calls.
  fake_.server().clearRequests();
  EXPECT_EQ(blockOn(stranger->list(ZorvDir::drops, 10)), std::nullopt);
  EXPECT_EQ(blockOn(stranger->info(ZorvDir::drops, "a")), std::nullopt);
  EXPECT_EQ(blockOn(stranger->read(ZorvDir::drops, "a")), std::nullopt);
  EXPECT_EQ(blockOn(stranger->update(ZorvDir::drops, "a", envelope("a"))), std::nullopt);
  EXPECT_EQ(blockOn(stranger->remove(ZorvDir::drops, "a")), std::nullopt);
  EXPECT_TRUE(fake_.server().requests().empty());
}

TEST_F(ZorvdiskYandexTest, UpdateStoresTheEnvelopeAndReadFollowsTheRedirectingLink) {
  const auto item = update("drop-1");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->id, "drop-1");
  EXPECT_TRUE(item->isFile);
  EXPECT_FALSE(item->modified.empty());
  // The stored file is the envelope text itself, under the folder name and the id without an
  // extension.
  EXPECT_EQ(fake_.content("-drops/drop-1"), envelope("drop-1").toText());
  // The hash covers the full text, so a change of any envelope field changes it.
  EXPECT_EQ(item->sha256, sha256FromString(envelope("drop-1").toText()));
  // The item returned by the update equals the one a separate query gives, including time and
  // hash.
  EXPECT_EQ(blockOn(disk_->info(ZorvDir::drops, "drop-1")), item);

  EXPECT_EQ(blockOn(disk_->read(ZorvDir::drops, "drop-1")), envelope("drop-1"));
  // One read has been made so far, and it must fetch the content once, after following the
  // redirect.
  EXPECT_EQ(countRequests([](const FakeRequest& r) { return r.path.starts_with("/storage/"); }), 1);

  const auto replaced =
      blockOn(disk_->update(ZorvDir::drops, "drop-1", envelope("drop-1", "bmV3")));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(blockOn(disk_->read(ZorvDir::drops, "drop-1")).value().data, "bmV3");
}

TEST_F(ZorvdiskYandexTest, MissingFilesGiveNone) {
  EXPECT_EQ(blockOn(disk_->info(ZorvDir::drops, "nope")), std::nullopt);
  // flows exists but is empty, so this is a missing file and not an unavailable folder.
  EXPECT_EQ(blockOn(disk_->read(ZorvDir::flows, "nope")), std::nullopt);
}

TEST_F(ZorvdiskYandexTest, ListingPagesNewestFirstWithTheAskedQuery) {
  // Stored one after the other, so newest first is d5, d4, d3, d2, d1. Skipping two and taking two
  // gives d3 and d2.
  for (const char* id : {"d1", "d2", "d3", "d4", "d5"})
    ASSERT_TRUE(update(id));
  fake_.server().clearRequests();
  const auto page = blockOn(disk_->list(ZorvDir::drops, 2, 2));
  ASSERT_TRUE(page);
  // Counts the whole folder, unlike the two items on this page.
  EXPECT_EQ(page->total, 5);
  EXPECT_EQ(page->offset, 2);
  EXPECT_EQ(page->limit, 2);
  ASSERT_EQ(page->items.size(), 2u);
  EXPECT_EQ(page->items[0].id, "d3");
  EXPECT_EQ(page->items[1].id, "d2");
  EXPECT_FALSE(page->items[0].sha256.empty());

  // The offset lies beyond the five files; the result is ignored because only the query sent is of
  // interest.
  blockOn(disk_->list(ZorvDir::drops, 100, 200));
  const FakeRequest& asked = fake_.server().requests().back();
  EXPECT_EQ(asked.param("path"), "app:/-drops");
  EXPECT_EQ(asked.param("limit"), "100");
  EXPECT_EQ(asked.param("offset"), "200");
  // The leading minus asks for descending order, which puts the newest first.
  EXPECT_EQ(asked.param("sort"), "-modified");
  EXPECT_EQ(asked.param("fields"), ZorvdiskYandex::kDirFieldsValue);
}

TEST_F(ZorvdiskYandexTest, RemoveLeavesOneDeletionRecordAndCountsAMissingFileAsRemoved) {
  ASSERT_TRUE(update("x1"));
  const auto removed = blockOn(disk_->remove(ZorvDir::drops, "x1"));
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->id, "x1");
  EXPECT_FALSE(fake_.exists("-drops/x1"));
  // The record keeps the kind of document and the time of deletion, but its data is emptied.
  const Json record = Json::parse(fake_.content("-deleted/x1").value());
  EXPECT_EQ(record["type"], "drop");
  EXPECT_EQ(record["data"], "");
  EXPECT_TRUE(record["deletedAt"].is_string());

  fake_.server().clearRequests();
  // The file is already gone, which counts as success. The result equals the first one because it
  // describes the record that exists.
  EXPECT_EQ(blockOn(disk_->remove(ZorvDir::drops, "x1")), removed);  // the record is reused
  // An upload begins by asking for a link at a path ending in "/upload", so zero such requests
  // means that no second record was written.
  EXPECT_EQ(countRequests([](const FakeRequest& r) { return r.path.ends_with("/upload"); }), 0);

  const auto neverThere = blockOn(disk_->remove(ZorvDir::flows, "ghost"));
  ASSERT_TRUE(neverThere);
  // Nothing was stored as "ghost", so the type cannot come from a document; it follows from the
  // folder, flows giving "flow".
  EXPECT_EQ(Json::parse(fake_.content("-deleted/ghost").value())["type"], "flow");
}

TEST_F(ZorvdiskYandexTest, RefusedStepsGiveNoneAndLeaveNoDeletionRecord) {
  ASSERT_TRUE(update("x1"));
  // Refuses the deletion of this one file; requests for the record in the deleted folder go
  // through.
  fake_.server().setInterceptor([](const FakeRequest& r) -> std::optional<FakeResponse> {
    if (r.method == "DELETE" && r.param("path") == "app:/-drops/x1")
      return FakeResponse::json(423, R"({"error":"DiskResourceLockedError"})");
    return std::nullopt;
  });
  EXPECT_EQ(blockOn(disk_->remove(ZorvDir::drops, "x1")), std::nullopt);
  // A record beside a file that still exists would claim a deletion that did not happen.
  EXPECT_FALSE(fake_.exists("-deleted/x1"));
  EXPECT_TRUE(fake_.exists("-drops/x1"));

  // A 202 is a success code by HTTP, yet the update must not report the file as stored. The
  // interceptor above is still set but does not match this request.
  fake_.setUploadStatus(202);
  EXPECT_EQ(update("late"), std::nullopt);
}

TEST_F(ZorvdiskYandexTest, MalformedAnswersGiveNoneOrAClearListingError) {
  ASSERT_TRUE(update("m1"));
  // The kinds of request that a case can break, each recognized by stepOf.
  enum class Step { listing, metadata, link, download };
  struct Case {
    const char* name;
    Step step;
    FakeResponse answer;
  };
  // The link request and the metadata request both name app:/-drops/m1, so the URL path has to
  // tell them apart. Listing and metadata are told apart by the path parameter. Other requests
  // give nullopt and are left to the fake.
  const auto stepOf = [](const FakeRequest& r) -> std::optional<Step> {
    if (r.path.starts_with("/storage/"))
      return Step::download;
    if (r.path == "/v1/disk/resources/download")
      return Step::link;
    if (r.param("path") == "app:/-drops")
      return Step::listing;
    if (r.path == "/v1/disk/resources" && r.param("path") == "app:/-drops/m1")
      return Step::metadata;
    return std::nullopt;
  };
  // Each case spoils one step and leaves the rest working, which is what lets the loop predict the
  // outcome of the other calls.
  const Case cases[] = {
      {"listing not JSON", Step::listing, FakeResponse::json(200, "<html>")},
      {"listing total missing", Step::listing,
       FakeResponse::json(200, R"({"_embedded":{"limit":1,"offset":0}})")},
      {"listing item without sha256", Step::listing,
       FakeResponse::json(
           200,
           R"({"_embedded":{"total":1,"limit":1,"offset":0,"items":[{"name":"sub","type":"dir"}]}})")},
      {"listing refused", Step::listing, FakeResponse::json(503, "{}")},
      {"metadata not JSON", Step::metadata, FakeResponse::json(200, "[1,")},
      {"metadata sha256 a number", Step::metadata,
       FakeResponse::json(200, R"({"name":"m1","sha256":5})")},
      {"link without href", Step::link, FakeResponse::json(200, R"({"method":"GET"})")},
      {"link method a number", Step::link,
       FakeResponse::json(200, R"({"href":"http://127.0.0.1:1/x","method":1})")},
      {"link to a remote plain-http host", Step::link,
       FakeResponse::json(200, R"({"href":"http://example.com/x"})")},
      {"download not JSON", Step::download, {200, "\xff\xfe garbage", "text/plain", {}, false}},
      {"download without type", Step::download, {200, R"({"id":"m1"})", "text/plain", {}, false}},
      {"download gone", Step::download, {410, "<html>Gone</html>", "text/html", {}, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.server().setInterceptor([&](const FakeRequest& r) -> std::optional<FakeResponse> {
      if (stepOf(r) == c.step)
        return c.answer;
      return std::nullopt;
    });
    // Both unreadable listings and a refused one throw instead of giving none, so a caller can
    // tell them from an empty result.
    if (c.step == Step::listing) {
      EXPECT_THROW(blockOn(disk_->list(ZorvDir::drops, 10)), DiskAnswerError);
    }
    // A read needs the link and the download only. With a broken listing or broken metadata it
    // must still succeed.
    const bool readWorks = c.step == Step::listing || c.step == Step::metadata;
    EXPECT_EQ(blockOn(disk_->read(ZorvDir::drops, "m1")).has_value(), readWorks);
    // info depends on the metadata request alone, so it fails in just those cases.
    EXPECT_EQ(blockOn(disk_->info(ZorvDir::drops, "m1")).has_value(), c.step != Step::metadata);
  }
  // A well-formed answer with no "_embedded" part gives none. Compare the case above where
  // "_embedded" is present but lacks its total: that one throws.
  fake_.server().setInterceptor([](const FakeRequest& r) -> std::optional<FakeResponse> {
    if (r.param("path") == "app:/-drops")
      return FakeResponse::json(200, R"({"name":"-drops"})");
    return std::nullopt;
  });
  EXPECT_EQ(blockOn(disk_->list(ZorvDir::drops, 10)), std::nullopt);
}

TEST_F(ZorvdiskYandexTest, FactoryGivesAYandexClientAndNoneForDisksWithoutOne) {
  ServiceAddresses addresses = ServiceAddresses::defaults();
  addresses.yandexDiskUrl = fake_.baseUrl();
  const auto disk = blockOn(Zorvdisk::init(DiskType::yandex, {}, "yandex-token", addresses, http_));
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->diskType(), DiskType::yandex);
  EXPECT_TRUE(disk->isAvailable(ZorvDir::deleted));
  // Token, addresses and HTTP client are the same as in the successful call, so the disk type
  // alone decides that there is no client.
  EXPECT_EQ(blockOn(Zorvdisk::init(DiskType::local, {}, "t", addresses, http_)), nullptr);
  EXPECT_EQ(blockOn(Zorvdisk::init(DiskType::zorv, {}, "t", addresses, http_)), nullptr);
}

}  // namespace
}  // namespace zorv
