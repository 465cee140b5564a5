/*
 * Tests the encryption key record, its fingerprint and generator, the password rules, and the
 * password-protected message that carries a key. Packing checks the password and encrypts the
 * key's JSON text; unpacking decrypts the message and parses that text back into a key. Both
 * return a variant, so an expected failure arrives as a CryptMessage with a text key and not as an
 * exception. The account tests then follow a key being created, replaced or removed, with the
 * dialogs and messages that go with each change.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "crypto/account_key.h"
#include "crypto/encrypt_key.h"
#include "crypto/key_transfer.h"
#include "crypto/password_rules.h"
#include "crypto/secret_key.h"
#include "crypto/zorv_crypt.h"
#include "documents/zorv_id.h"
#include "runtime/errors.h"
#include "runtime/main_loop.h"
#include "sync/auth_doc.h"

namespace zorv {
namespace {

// Meets all the password rules: 13 characters against a minimum of 12, with letters, a digit and a
// special character.
const std::string kPassword = "Tr4nsfer!pass";
// The quotes, the colon and the Cyrillic letters would expose a mistake in JSON escaping or UTF-8
// handling on a round trip.
const EncryptKey kKey{.id = "ann@yandex", .key = "k3y:\"quoted\" ключ", .title = "encryption key"};

TEST(EncryptKeyTest, JsonFormAndTolerantReading) {
  // The members have a fixed order, and absent values are written as null and not left out. Quotes
  // are escaped, while Cyrillic letters stay as they are.
  EXPECT_EQ(kKey.toString(),
            R"({"id":"ann@yandex","key":"k3y:\"quoted\" ключ","title":"encryption key"})");
  EXPECT_EQ(EncryptKey::empty().toString(), R"({"id":null,"key":null,"title":null})");
  EXPECT_EQ(EncryptKey::fromString(kKey.toString()), kKey);

  // Numbers and booleans are read as their text, so 5 becomes "5" and true becomes "true". Unknown
  // members are skipped. A null or absent member leaves the field unset, whereas "" is kept as an
  // empty string.
  const std::vector<std::pair<std::string, EncryptKey>> cases = {
      {R"({"id":5})", {.id = "5"}},
      {R"({"id":null,"key":"","title":true,"extra":1})", {.key = "", .title = "true"}},
      {R"({"key":1.5})", {.key = "1.5"}},
      {"{}", {}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(EncryptKey::fromString(text), expected) << text;

  // Valid JSON of the wrong shape and text that is not JSON throw different errors; the unpacking
  // test below expects a different message for each of the two cases.
  EXPECT_THROW(EncryptKey::fromString("[1]"), TypeError);
  EXPECT_THROW(EncryptKey::fromString("{\"id\":"), FormatError);
}

TEST(EncryptKeyTest, HasKeyAndFingerprint) {
  EXPECT_FALSE(EncryptKey{.id = "a"}.hasKey());
  // An empty key counts as no key, just like an unset one.
  EXPECT_FALSE(EncryptKey{.key = ""}.hasKey());
  EXPECT_TRUE(EncryptKey{.key = "k"}.hasKey());
  // Without a key the result is nullopt, not the fingerprint of an empty text.
  EXPECT_EQ(EncryptKey{.id = "a"}.hash(), std::nullopt);
  EXPECT_EQ(EncryptKey{.key = "abc"}.hash(), hashOfSecretKey("abc"));
}

// Fixed answers (computed apart from this code): a changed prefix or order would make two
// devices disagree about the same key.
TEST(SecretKeyTest, FingerprintIsStableAndSensitive) {
  EXPECT_EQ(hashOfSecretKey("abc"),
            "c7890e71361e5da39cf7200cb31b90b6426279055b64775fdf5408b17b9845c9");
  const std::string key =
      R"(Oab_qjw:M`F@Y4]vsOXpJYP;oPz$2Lg}Ol99^h;T}U]o?m56!gcT]U"|f#3:azfJT1+'_m2!k<vJz\4i)";
  EXPECT_EQ(hashOfSecretKey(key),
            "cb483c26926797029756e0e6dba530e0c11563e86b932547bb594ab998fef389");
  std::string changed = key;
  changed[40] = 'x';
  EXPECT_NE(hashOfSecretKey(changed), hashOfSecretKey(key));
}

TEST(SecretKeyTest, NewKeysUseTheWholeAlphabet) {
  // Gathers the characters of all the keys together: 100 keys of 80 characters are the 8,000 draws
  // that the estimate below relies on.
  std::set<char> seen;
  std::set<std::string> keys;
  for (int i = 0; i < 100; ++i) {
    const std::string key = newSecretKey();
    ASSERT_EQ(key.size(), 80u);
    seen.insert(key.begin(), key.end());
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 100u);
  // 8,000 draws miss one of 94 characters with a chance of about 10^-35.
  EXPECT_EQ(std::string(seen.begin(), seen.end()).size(), ZorvId::chars.size());
  // The count alone could hide a foreign character standing in for one that never came up, so
  // membership is checked as well.
  for (const char c : seen)
    EXPECT_NE(ZorvId::chars.find(c), std::string_view::npos) << c;
}

TEST(SecretKeyTest, KeyFileName) {
  // regex_match has to cover the whole name, so nothing may precede "zorv-" or follow ".zorv.key".
  EXPECT_TRUE(std::regex_match(keyFileName(), std::regex(R"(zorv-\d{6}_\d{6}\.zorv\.key)")))
      << keyFileName();
}

TEST(PasswordRulesTest, FirstBrokenRuleInOrder) {
  const CryptMessage desc{.key = "app.crypt.desc", .params = {{"minLen", "12"}}};
  const CryptMessage minLen{.key = "app.crypt.minLen", .params = {{"minLen", "12"}}};
  const CryptMessage letters{.key = "app.crypt.letters"};
  const CryptMessage numbers{.key = "app.crypt.numbers"};
  const CryptMessage special{.key = "app.crypt.specCharacters"};
  // An empty password gets the general description, and length comes before the kinds of
  // character. "abcdefghijkl" lacks both a digit and a special character, and the digit is
  // reported. Length is counted in UTF-16 units: five emoji take 10, and "a1/" brings the total to
  // 13, enough for the minimum of 12.
  const std::vector<std::pair<std::string, std::optional<CryptMessage>>> cases = {
      {"", desc},
      {"Ab1!x", minLen},
      {"Abcdefgh1!x", minLen},      // 11
      {"пароль1!", minLen},         // 8 characters in 14 bytes
      {"abcdefghijkl", numbers},    // letters only
      {"123456789012", letters},    // digits only
      {"пароль123456!", letters},   // no ASCII letter
      {"abcdefghijk1", special},    //
      {"abcdefghij1-_~", special},  // not in the special set
      {"abcdefghij1!", std::nullopt},
      {"😀😀😀😀😀a1/", std::nullopt},  // 13 UTF-16 units
  };
  for (const auto& [password, expected] : cases)
    EXPECT_EQ(checkPassword(password), expected) << password;
  // The base has 12 characters and breaks only the special character rule, so each character of
  // the set must be enough by itself.
  for (const char c : std::string("!@#$%^&*(),.?\":{}|<>/"))
    EXPECT_EQ(checkPassword("abcdefghijk1" + std::string(1, c)), std::nullopt) << c;
}

TEST(KeyTransferTest, PackedKeyUnpacksWithThePassword) {
  const auto packed = blockOn(packTransferMessage(kKey, kPassword));
  ASSERT_TRUE(std::holds_alternative<std::string>(packed));
  const std::string& message = std::get<std::string>(packed);

  // The message is the key's JSON text under a transfer instance of the password.
  const ZorvCrypt crypt = blockOn(ZorvCrypt::createForTransfer(kPassword));
  // Decrypting without unpackTransferMessage pins the message format; a change made to packing and
  // unpacking alike would pass a plain round trip.
  EXPECT_EQ(blockOn(crypt.decryptAesString(message)), kKey.toString());

  const auto unpacked = blockOn(unpackTransferMessage(message, kPassword));
  ASSERT_TRUE(std::holds_alternative<EncryptKey>(unpacked));
  EXPECT_EQ(std::get<EncryptKey>(unpacked), kKey);
}

TEST(KeyTransferTest, PackRefusesAWeakPassword) {
  const auto packed = blockOn(packTransferMessage(kKey, "abcdefghijkl"));
  // std::get throws if the variant holds the packed text, so an accepted password fails the test
  // here.
  EXPECT_EQ(std::get<CryptMessage>(packed), CryptMessage{.key = "app.crypt.numbers"});
}

TEST(KeyTransferTest, UnpackFailuresGiveTheDialogsMessages) {
  const ZorvCrypt crypt = blockOn(ZorvCrypt::createForTransfer(kPassword));
  // Encrypts any text under the right password, so that decryption succeeds and only the content
  // is wrong.
  const auto carrying = [&](const std::string& text) {
    return blockOn(crypt.encryptAesString(text)).value();
  };
  const std::string message = std::get<std::string>(blockOn(packTransferMessage(kKey, kPassword)));
  struct Case {
    std::string name;
    std::string message;
    std::string password;
    std::string expected;
  };
  // The rows fail at different steps. "Tr4nsfer!" has 9 characters and is stopped by the length
  // rule, while "Wrong!password1" is long enough and fails at decryption. An empty text inside is
  // reported as corrupted and not as bad JSON.
  const std::vector<Case> cases = {
      {"wrong password", message, "Wrong!password1", "app.crypt.incorrectCorrupted"},
      {"short password", message, "Tr4nsfer!", "app.crypt.minLen"},
      {"not a message", "key file of another kind", kPassword, "app.crypt.incorrectCorrupted"},
      {"empty text inside", carrying(""), kPassword, "app.crypt.incorrectCorrupted"},
      {"not JSON inside", carrying("hello"), kPassword, "app.crypt.decryptedNotJson"},
      {"JSON but not a key", carrying("[1,2]"), kPassword, "app.crypt.invalidPassword"},
  };
  for (const Case& c : cases) {
    const auto unpacked = blockOn(unpackTransferMessage(c.message, c.password));
    ASSERT_TRUE(std::holds_alternative<CryptMessage>(unpacked)) << c.name;
    EXPECT_EQ(std::get<CryptMessage>(unpacked).key, c.expected) << c.name;
  }
}

// Loading asks only for the length: a password from before the other rules still opens its file.
TEST(KeyTransferTest, UnpackAcceptsAnyPasswordOfTheMinimumLength) {
  const std::string weak = "abcdefghijkl";
  const ZorvCrypt crypt = blockOn(ZorvCrypt::createForTransfer(weak));
  // Encrypted directly, because packTransferMessage refuses this password: it has 12 letters but
  // no digit.
  const std::string message = blockOn(crypt.encryptAesString(kKey.toString())).value();
  const auto unpacked = blockOn(unpackTransferMessage(message, weak));
  EXPECT_EQ(std::get<EncryptKey>(unpacked), kKey);
}

TEST(AccountKeyTest, ShownKeyAndChanges) {
  EXPECT_EQ(accountEncryptKey("ann@yandex", "secret"),
            (EncryptKey{.id = "ann@yandex", .key = "secret", .title = "encryption key"}));
  // An account without a key still yields a record, one whose hasKey is false.
  EXPECT_FALSE(accountEncryptKey("ann@yandex", std::nullopt).hasKey());

  // value_or turns an absent key into a size of 0, so the check fails cleanly and does not throw.
  EXPECT_EQ(keyAfterChange(KeyChange::create).value_or("").size(), 80u);
  // A value passed along with a removal is dropped.
  EXPECT_EQ(keyAfterChange(KeyChange::remove, "ignored"), std::nullopt);
  EXPECT_EQ(keyAfterChange(KeyChange::replace, "loaded"), "loaded");

  // Each row holds the change, whether the account already has a key, and the expected steps.
  // Creating a key asks for confirmation only when one would be overwritten: with false there is
  // just a done message. Removing asks as well, while replacing goes ahead without a dialog.
  const std::vector<std::tuple<KeyChange, bool, KeyChangeSteps>> steps = {
      {KeyChange::create, false, {.doneMessage = "auth.keyCreated"}},
      {KeyChange::create,
       true,
       {.confirmDialog = "auth.overwriteSecretKeyAcceptDialog", .doneMessage = "auth.keyUpdated"}},
      {KeyChange::remove,
       true,
       {.confirmDialog = "auth.deleteSecretKeyAcceptDialog", .doneMessage = "auth.keyDeleted"}},
      {KeyChange::replace, true, {.doneMessage = "auth.keyUpdated"}},
  };
  for (const auto& [change, hasKey, expected] : steps)
    EXPECT_EQ(keyChangeSteps(change, hasKey), expected) << static_cast<int>(change) << hasKey;
}

TEST(AccountKeyTest, ChangesApplyToAnAccountRecord) {
  const AuthDoc account =
      AuthDoc::init(std::nullopt, DiskType::yandex, "ann", std::nullopt, "token")
          .withKey("old key");
  // With no account there is nothing to change, and no record is made up to hold the new key.
  EXPECT_EQ(withKeyChange(std::optional<AuthDoc>(), KeyChange::create), std::nullopt);
  // std::optional(account) copies the record, so each change starts from "old key" whatever the
  // calls before it did.
  EXPECT_FALSE(withKeyChange(std::optional(account), KeyChange::remove)->hasKey());
  EXPECT_EQ(withKeyChange(std::optional(account), KeyChange::replace, "new")->key, "new");
  const auto created = withKeyChange(std::optional(account), KeyChange::create);
  EXPECT_NE(created->key, account.key);
  // The change touches the key and must leave the token as it was.
  EXPECT_EQ(created->token, "token");
}

}  // namespace
}  // namespace zorv
