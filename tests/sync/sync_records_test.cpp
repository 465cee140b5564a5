/*
 * Checks how disk type names, account records and sync records are built, written to JSON and read
 * back. Tests on the fixture run under a manual scheduler whose time moves only when a test
 * advances it, so stamps can be compared exactly with now(). Most cases make a round trip through
 * toJson() and fromJson() and compare whole records, which also catches a field that one side
 * forgets.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "documents/json.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "sync/auth_doc.h"
#include "sync/disk_type.h"
#include "sync/sync_doc.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

// Keys come back in iteration order, and the tests compare that list with a fixed sequence, so
// moving a key in toJson() fails them even when the values are right.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items())
    keys.push_back(key);
  return keys;
}

class SyncRecordsTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler_;
  // Declared after scheduler_ because it is built from it; it is therefore also destroyed first.
  ScopedScheduler scoped_{scheduler_};
};

TEST(DiskTypeTest, NamesMatchExactly) {
  EXPECT_EQ(diskTypeName(DiskType::local), "local");
  EXPECT_EQ(diskTypeName(DiskType::zorv), "zorv");
  for (DiskType type : kDiskTypes)
    EXPECT_EQ(diskTypeFromString(diskTypeName(type)), type);
  // The lookup neither folds case nor trims: "Yandex" and "google " are unknown although "yandex"
  // and "google" are valid. An unknown name gives nullopt, not an exception.
  for (const char* name : {"Yandex", "", "google ", "dropbox"})
    EXPECT_EQ(diskTypeFromString(name), std::nullopt) << name;
}

TEST_F(SyncRecordsTest, AccountJsonHasEveryKeyInOrderAndReadsBack) {
  const AuthDoc auth = AuthDoc::init("QUJD", DiskType::google, "me", "r-1", "t-1");
  const Json json = auth.toJson();
  EXPECT_EQ(keysOf(json),
            (std::vector<std::string>{"id", "createdAt", "updatedAt", "deletedAt", "token",
                                      "refresh", "diskType", "login", "avatar", "key"}));
  // The id is derived from login and disk type: "me" and google give "me@google".
  EXPECT_EQ(json["id"], "me@google");
  EXPECT_EQ(json["diskType"], "google");
  EXPECT_TRUE(json["deletedAt"].is_null());
  EXPECT_TRUE(json["key"].is_null());
  EXPECT_EQ(AuthDoc::fromJson(json), auth);

  const AuthDoc withKey = auth.withKey("secret");
  // The first round trip had a null key; this one covers a key that is set.
  EXPECT_EQ(AuthDoc::fromJson(withKey.toJson()), withKey);
}

TEST_F(SyncRecordsTest, AccountReadingIsTolerantButRejectsWrongKinds) {
  const AuthDoc empty = AuthDoc::fromJson(Json::object());
  EXPECT_EQ(empty.id, "");
  EXPECT_EQ(empty.token, "");
  EXPECT_EQ(empty.diskType, std::nullopt);
  EXPECT_EQ(empty.refresh, std::nullopt);

  // An unknown disk name is tolerated and reads as no disk type, whereas a value of the wrong JSON
  // kind, such as the number 1 below, throws TypeError.
  EXPECT_EQ(AuthDoc::fromJson(Json{{"diskType", "onedrive"}}).diskType, std::nullopt);
  EXPECT_EQ(AuthDoc::fromJson(Json{{"diskType", "yandex"}}).diskType, DiskType::yandex);

  for (const char* text : {R"({"token": 5})", R"({"diskType": 1})", R"({"key": {}})",
                           R"({"login": false})", R"([])"}) {
    EXPECT_THROW(AuthDoc::fromJson(Json::parse(text)), TypeError) << text;
  }
}

TEST_F(SyncRecordsTest, NewAccountIsStampedNowAndWithKeyRestampsIt) {
  const AuthDoc auth = AuthDoc::init(std::nullopt, DiskType::yandex, "user", std::nullopt, "t");
  EXPECT_EQ(auth.createdAt, now());
  EXPECT_EQ(auth.updatedAt, auth.createdAt);
  EXPECT_FALSE(auth.hasKey());

  // Without this step both stamps would be equal and the check that updatedAt changed would fail.
  // createdAt must survive the copy.
  scheduler_.advance(5s);
  const AuthDoc keyed = auth.withKey("k");
  EXPECT_TRUE(keyed.hasKey());
  EXPECT_EQ(keyed.updatedAt, now());
  EXPECT_NE(keyed.updatedAt, auth.updatedAt);
  EXPECT_EQ(keyed.createdAt, auth.createdAt);
  // Passing nullopt removes a key that was set before.
  EXPECT_FALSE(keyed.withKey(std::nullopt).key.has_value());
  EXPECT_FALSE(keyed.withKey("").hasKey());
}

TEST_F(SyncRecordsTest, StreamFormNeverShowsSecrets) {
  AuthDoc auth =
      AuthDoc::init("avatar-bytes", DiskType::google, "someone", "refresh-XYZ", "token-ABC");
  auth = auth.withKey("key-QRS");
  std::ostringstream out;
  out << auth;
  // Finding the id first proves that the record was really printed; on blank output the searches
  // for secrets below would pass without testing anything.
  EXPECT_NE(out.str().find("someone@google"), std::string::npos);
  for (const char* secret : {"token-ABC", "refresh-XYZ", "key-QRS"})
    EXPECT_EQ(out.str().find(secret), std::string::npos) << secret;
}

TEST_F(SyncRecordsTest, SyncRecordJoinsIdsAndKeepsItsKeyOrder) {
  // The account id is the first argument but ends up last in the result.
  EXPECT_EQ(SyncDoc::joinId("me@yandex", "doc1"), "doc1:me@yandex");

  const SyncDoc doc = SyncDoc::newWith("me@yandex", "doc1:me@yandex", "m1", "u1");
  EXPECT_EQ(doc.createdAt, now());
  EXPECT_EQ(doc.deletedAt, std::nullopt);
  const Json json = doc.toJson();
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{"id", "diskId", "modified", "createdAt",
                                                    "updatedAt", "deletedAt"}));
  EXPECT_TRUE(json["deletedAt"].is_null());
  EXPECT_EQ(SyncDoc::fromJson(json), doc);

  // The optional last argument sets deletedAt, so this round trip covers a text there, where the
  // one above covered null.
  const SyncDoc deleted = SyncDoc::newWith("me@yandex", "doc1:me@yandex", "m2", "", "d1");
  EXPECT_EQ(SyncDoc::fromJson(deleted.toJson()), deleted);
}

TEST(SyncDocTest, DiskIdIsRequiredOtherTextsDefaultToEmpty) {
  const SyncDoc doc = SyncDoc::fromJson(Json{{"diskId", "a"}});
  EXPECT_EQ(doc.id, "");
  EXPECT_EQ(doc.modified, "");
  EXPECT_EQ(doc.updatedAt, "");
  // A missing, null or numeric diskId throws, and so does a root that is not an object. deletedAt
  // may be absent, but not a number.
  for (const char* text : {R"({})", R"({"diskId": null})", R"({"diskId": 3})",
                           R"({"diskId": "a", "deletedAt": 1})", R"("x")"}) {
    EXPECT_THROW(SyncDoc::fromJson(Json::parse(text)), TypeError) << text;
  }
}

}  // namespace
}  // namespace zorv
