/*
 * Checks that the app and keys boxes keep their values across reopening and that the keys box is
 * unreadable without its key. That key comes from the secret store through KeyStorage, so opening
 * the keys box is asynchronous and goes through blockOn, while the app box opens directly.
 */
#include "storage/settings_box.h"

#include <gtest/gtest.h>

#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "storage/key_storage.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using testing::readFileBytes;
using testing::TempDir;

// The order of the members matters: scope_ is built from scheduler_ and keys_ from secrets_, so
// each has to follow what it uses.
class SettingsBoxTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
  TempDir dir_;
  MemorySecretStore secrets_;
  KeyStorage keys_{secrets_};
};

TEST_F(SettingsBoxTest, ValuesSurviveReopeningBothBoxes) {
  {
    auto app = openAppBox(dir_.path());
    auto keys = blockOn(openKeysBox(dir_.path(), keys_));
    app->put("app_settings", R"({"lang":"ru"})");
    app->put("doc_filter", "a");
    app->put("doc_filter", "b");
    app->put("gone", "x");
    app->remove("gone");
    keys->put("auth_current", R"({"token":"very secret token"})");
  }
  // The block above has closed both boxes, so these values are read back from disk.
  auto app = openAppBox(dir_.path());
  auto keys = blockOn(openKeysBox(dir_.path(), keys_));
  EXPECT_EQ(app->get("app_settings"), R"({"lang":"ru"})");
  EXPECT_EQ(app->get("doc_filter"), "b");
  EXPECT_FALSE(app->get("gone"));
  EXPECT_FALSE(app->get("never"));
  EXPECT_EQ(keys->get("auth_current"), R"({"token":"very secret token"})");
  EXPECT_TRUE(app->compact(true));
  EXPECT_EQ(app->get("doc_filter"), "b");
}

TEST_F(SettingsBoxTest, KeysBoxIsEncryptedUnderTheBoxKeyFromTheSecretStore) {
  // The temporary box closes with this statement, before its bytes are read.
  blockOn(openKeysBox(dir_.path(), keys_))->put("auth_current", "very secret token");
  const std::string bytes = readFileBytes(dir_ / "zorvapp_keys.box");
  EXPECT_EQ(bytes.find("very secret token"), std::string::npos);
  EXPECT_EQ(secrets_.writes(), 1u);

  // Another box key cannot open the box; the file is left as it was.
  MemorySecretStore otherSecrets;
  KeyStorage otherKeys(otherSecrets);
  // The empty store makes otherKeys create a key of its own, which does not match the box.
  EXPECT_THROW(blockOn(openKeysBox(dir_.path(), otherKeys)), DatabaseError);
  EXPECT_EQ(readFileBytes(dir_ / "zorvapp_keys.box"), bytes);
}

}  // namespace
}  // namespace zorv
