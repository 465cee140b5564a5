/*
 * Checks that secrets are made on first use, saved in the secret store and handed back unchanged
 * later. The in-memory store counts writes and exposes its entries, which shows when a secret was
 * created and in what form. blockOn runs each asynchronous call to its end before the next check.
 */
#include "storage/key_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/json.h"
#include "documents/zorv_id.h"
#include "runtime/errors.h"
#include "runtime/main_loop.h"
#include "storage/memory_secret_store.h"

namespace zorv {
namespace {

TEST(KeyStorageTest, DbSecretIsMadeOnFirstUseAndReusedAfter) {
  MemorySecretStore store;
  KeyStorage keys(store);

  const std::string secret = blockOn(getDbSecret(keys, "drops"));
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(secret.find_first_not_of(ZorvId::chars), std::string::npos);
  EXPECT_EQ(store.writes(), 1u);
  // The entry's name is part of every existing installation: renaming it loses the databases.
  EXPECT_EQ(store.entries().at("zorvapp_db_secret_drops"), secret);

  // A second KeyStorage over the same store has nothing remembered from the first, so an equal
  // secret must come from the stored entry.
  KeyStorage again(store);
  EXPECT_EQ(blockOn(getDbSecret(again, "drops")), secret);
  EXPECT_EQ(store.writes(), 1u);

  const std::string flows = blockOn(getDbSecret(keys, "flows"));
  EXPECT_NE(flows, secret);
  EXPECT_EQ(store.writes(), 2u);
}

TEST(KeyStorageTest, StoredDbSecretIsUsedAsItIs) {
  MemorySecretStore store;
  KeyStorage keys(store);
  // This is the one write counted below. A stored secret is returned even at 9 characters; the 64
  // apply to newly made ones.
  blockOn(keys.setDb("syncs", "short one"));
  EXPECT_EQ(blockOn(getDbSecret(keys, "syncs")), "short one");
  EXPECT_EQ(store.writes(), 1u);
}

TEST(KeyStorageTest, BoxKeyIsSavedOnceAsJsonArrayText) {
  MemorySecretStore store;
  KeyStorage keys(store);
  const BoxKey key = blockOn(getBoxKey(keys));
  ASSERT_EQ(store.writes(), 1u);

  const std::string text = store.entries().at("zorvapp_box_key");
  const Json saved = Json::parse(text);
  ASSERT_TRUE(saved.is_array());
  ASSERT_EQ(saved.size(), 32u);
  // Element i is byte i of the key as a plain number, so the order in the text is part of the
  // stored form.
  for (std::size_t i = 0; i < key.size(); ++i)
    EXPECT_EQ(saved[i].get<int>(), key[i]);

  EXPECT_EQ(blockOn(getBoxKey(keys)), key);
  EXPECT_EQ(store.writes(), 1u);
}

TEST(KeyStorageTest, MalformedBoxKeyTextIsRefusedWithoutQuotingIt) {
  const auto arrayOf = [](const std::string& element, std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i)
      text += (i ? "," : "") + element;
    return text + "]";
  };
  // Holds 31 valid elements. Cutting off the closing bracket and adding one element gives the
  // right length of 32, so those cases can fail only because of the last element.
  const std::string ok = arrayOf("7", 31);
  // 256 and -1 lie just outside a byte. The others would slip through a loose conversion: 1.5 and
  // true become 1, and 2^64 - 1 becomes 255 when cut to 8 bits.
  const std::vector<std::string> texts = {
      "",
      "secret-marker",
      R"({"secret-marker":1})",
      arrayOf("7", 31),
      arrayOf("7", 33),
      ok.substr(0, ok.size() - 1) + ",256]",
      ok.substr(0, ok.size() - 1) + ",-1]",
      ok.substr(0, ok.size() - 1) + ",1.5]",
      ok.substr(0, ok.size() - 1) + R"(,"secret-marker"])",
      ok.substr(0, ok.size() - 1) + ",true]",
      ok.substr(0, ok.size() - 1) + ",[1]]",
      ok.substr(0, ok.size() - 1) + ",18446744073709551615]",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    MemorySecretStore store;
    KeyStorage keys(store);
    blockOn(keys.setBoxKey(text));
    try {
      blockOn(getBoxKey(keys));
      // Unlike FAIL, this does not return, so the remaining texts are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_EQ(std::string(e.what()).find("secret-marker"), std::string::npos) << e.what();
    }
    // Putting a new key in place of an unreadable one would lock out whatever was encrypted under
    // the old key.
    EXPECT_EQ(store.entries().at("zorvapp_box_key"), text);  // never replaced
  }
}

}  // namespace
}  // namespace zorv
