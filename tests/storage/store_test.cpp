/*
 * Exercises typed stores on top of local database files: creating them, storing and finding
 * records, refusing malformed JSON, clearing, and the log of deletions. Each test opens its stores
 * through the fixture, which passes the temporary folder and a KeyStorage backed by an in-memory
 * secret store. That secret store counts entries and writes and can be made unreachable, so tests
 * can see how opening a store uses its secret. Store calls are asynchronous and are run to
 * completion with blockOn.
 */
#include "storage/store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "documents/deleted_doc.h"
#include "documents/drop_doc.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "storage/deleted_store.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using testing::TempDir;

// A token-carrying record, as accounts are.
struct TokenDoc {
  std::string id;
  std::string token;
  std::string createdAt;

  Json toJson() const { return Json{{"id", id}, {"token", token}, {"createdAt", createdAt}}; }
  // The fallback is a Json value, so value() hands back the member unconverted and its type can be
  // tested. A missing token reads as empty text; a token of another type throws.
  static TokenDoc fromJson(const Json& json) {
    if (!json.value("token", Json("")).is_string())
      throw TypeError("token must be text");
    return TokenDoc{json.value("id", ""), json.value("token", ""), json.value("createdAt", "")};
  }
  bool operator==(const TokenDoc&) const = default;
};

class StoreTest : public ::testing::Test {
 protected:
  // Waits for the open to finish, so a failure is thrown from here; the unreachable-store test
  // relies on that.
  template <typename T>
  std::unique_ptr<Store<T>> openStore(const std::string& name) {
    return blockOn(initStore<T>(dir_.path(), keys_, name));
  }

  // Order matters: scope_ is built from scheduler_, and keys_ from secrets_.
  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
  TempDir dir_;
  MemorySecretStore secrets_;
  KeyStorage keys_{secrets_};
};

// Every drop gets the same timestamps, so lookups by creation time can match several records.
DropDoc drop(const std::string& id, const std::string& title) {
  DropDoc doc;
  doc.id = id;
  doc.title = title;
  doc.createdAt = doc.updatedAt = "2025-03-01 10:20:30.123Z";
  return doc;
}

TEST_F(StoreTest, FirstOpenCreatesTheFileAndOneSecretPerStore) {
  for (const char* name : {"drops", "flows", "auths", "syncs", "deleted"}) {
    openStore<DropDoc>(name);
    EXPECT_TRUE(std::filesystem::exists(databaseFolder(dir_.path()) / databaseFileName(name)));
  }
  EXPECT_EQ(secrets_.entries().size(), 5u);
  EXPECT_EQ(databaseFileName("drops"), "zorvapp_drops_encrypted.db");
  openStore<DropDoc>("drops");  // reopening reuses the secret
  // Still five after a sixth open: a second secret for "drops" would add a write.
  EXPECT_EQ(secrets_.writes(), 5u);
}

TEST_F(StoreTest, PutGetFindAndDeleteTypedRecords) {
  auto store = openStore<DropDoc>("drops");
  const DropDoc a = drop("a", "Alpha");
  EXPECT_EQ(blockOn(store->put("a", a)), a);
  blockOn(store->put("b", drop("b", "Beta")));
  EXPECT_EQ(blockOn(store->get("a")), a);
  EXPECT_FALSE(blockOn(store->get("nope")));
  EXPECT_FALSE(blockOn(store->getJson("nope")));
  // Removing an id that was never stored must pass quietly.
  blockOn(store->remove("nope"));
  EXPECT_EQ(blockOn(store->allIds()), (std::vector<std::string>{"a", "b"}));

  const auto found = blockOn(store->find(Finder{.filter = Filter::equals("title", "Beta")}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, "b");
  // Both drops carry this time, and "a" is the one expected back.
  EXPECT_EQ(blockOn(store->getByCreatedAt("2025-03-01 10:20:30.123Z"))->id, "a");
  EXPECT_FALSE(blockOn(store->getByCreatedAt("2020-01-01 00:00:00.000Z")));

  blockOn(store->remove("a"));
  EXPECT_EQ(blockOn(store->allDocs()).size(), 1u);
  blockOn(store->clearStore());
  EXPECT_TRUE(blockOn(store->allDocs()).empty());
}

TEST_F(StoreTest, PutJsonKeepsTheMapButRefusesAMalformedRecord) {
  auto store = openStore<DropDoc>("drops");
  // "unknownKey" must survive storing and reading, so the map is kept as given and not rebuilt
  // from a DropDoc.
  const Json map = {{"id", "x"}, {"title", "t"}, {"unknownKey", {1, 2}}};
  EXPECT_EQ(blockOn(store->putJson("x", map)), map);
  EXPECT_EQ(blockOn(store->getJson("x")), map);
  EXPECT_THROW(blockOn(store->putJson("y", Json{{"title", 5}})), TypeError);
  EXPECT_THROW(blockOn(store->putJson("y", Json::array())), TypeError);
  // Shows that the two refused puts wrote nothing under "y".
  EXPECT_FALSE(blockOn(store->getJson("y")));
}

TEST_F(StoreTest, FindByStringValueLooksAtTheToken) {
  auto store = openStore<TokenDoc>("auths");
  blockOn(store->put("1", TokenDoc{"1", "shared", ""}));
  blockOn(store->put("2", TokenDoc{"2", "shared", ""}));
  const auto one = blockOn(store->findByStringValue("shared"));
  ASSERT_TRUE(one);
  // Both records carry the token, and which of them is returned is left open.
  EXPECT_TRUE(one->id == "1" || one->id == "2");
  EXPECT_FALSE(blockOn(store->findByStringValue("nobody")));
}

TEST_F(StoreTest, ClearingOneStoreLeavesTheOthers) {
  auto drops = openStore<DropDoc>("drops");
  auto syncs = openStore<DropDoc>("syncs");
  // Both stores use the id "a" in the same folder, so a clear that reached too far would remove
  // this drop.
  blockOn(drops->put("a", drop("a", "kept")));
  blockOn(syncs->put("a", drop("a", "cleared")));
  blockOn(syncs->clearStore());
  EXPECT_TRUE(blockOn(drops->get("a")));
}

TEST_F(StoreTest, DeletionLogKeepsTheLatestDeletion) {
  DeletedStore deleted(blockOn(openLocalDatabase(dir_.path(), keys_, DeletedStore::kName)));
  const DeletedDoc first = blockOn(deleted.put("doc"));
  // Moves the manual clock so that the second deletion gets a later time than the first.
  scheduler_.advance(std::chrono::seconds(5));
  const DeletedDoc second = blockOn(deleted.put("doc"));
  EXPECT_GT(second.deletedAt, first.deletedAt);
  EXPECT_EQ(blockOn(deleted.get("doc")), second);
  EXPECT_FALSE(second.modified);
  // The second put replaces the first record under the same id.
  EXPECT_EQ(blockOn(deleted.store().allIds()).size(), 1u);
}

TEST_F(StoreTest, UnreachableSecretStoreStopsTheOpen) {
  secrets_.setReachable(false);
  EXPECT_THROW(openStore<DropDoc>("drops"), SecretStoreError);
}

}  // namespace
}  // namespace zorv
