/*
 * Exercises message encryption from three sides: round trips and refusal of altered input, one
 * instance reading many salts, and agreement with a separate Python program. The small helpers
 * block on the asynchronous calls, so most tests read as straight-line code; only the side-by-side
 * test spawns tasks and drives the scheduler itself. A refused message is expected as nullopt, not
 * as an exception. The reference tests send one JSON request per run and match the answers to the
 * inputs by position, so the order of items must be kept.
 */
#include "crypto/zorv_crypt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "documents/base64.h"
#include "documents/json.h"
#include "runtime/main_loop.h"
#include "runtime/scheduler.h"
#include "runtime/spawn.h"
#include "runtime/task.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using namespace std::string_literals;

// The dash and the Cyrillic letters take several bytes each, so the reference tests pass only if
// both implementations derive the key from the same bytes.
const std::string kPassphrase = "correct horse – батарея скрепка";
// The s suffix keeps the text with the embedded NUL whole; as a plain literal it would end at the
// NUL and become "nul". The last text is 100,003 bytes long.
const std::vector<std::string> kTexts = {
    "", "a", "Заметка 📝 日本語 — ¡olé!", "nul\0inside"s, std::string(100'000, 'x') + "end",
};

ZorvCrypt ordinary(const std::string& key = kPassphrase) {
  return blockOn(ZorvCrypt::create(key));
}

ZorvCrypt transfer(const std::string& key = kPassphrase) {
  return blockOn(ZorvCrypt::createForTransfer(key));
}

std::optional<std::string> encrypt(const ZorvCrypt& crypt, const std::string& text) {
  return blockOn(crypt.encryptAesString(text));
}

std::optional<std::string> decrypt(const ZorvCrypt& crypt, const std::string& text) {
  return blockOn(crypt.decryptAesString(text));
}

// Uses EXPECT because ASSERT returns without a value and so works only in void functions. An
// undecodable message is recorded as a failure and yields an empty string.
std::string bytesOf(const std::string& message) {
  const std::optional<std::string> bytes = decodeBase64(message);
  EXPECT_TRUE(bytes.has_value()) << message;
  return bytes.value_or("");
}

// Runs the Python reference implementation (the cryptography module, not OpenSSL through our
// code) on one request.
Json runReference(const Json& request) {
  // Declared first so that the directory outlives the child process, which reads its request from
  // a file inside it.
  const testing::TempDir dir;
  const auto requestFile = dir / "request.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the shell opens it.
  std::ofstream(requestFile) << request.dump();
  // The macro must expand to a string literal, since it is joined to its neighbours at compile
  // time. The single quotes keep a path with spaces in one piece.
  const std::string command =
      "/usr/bin/python3 '" ZORV_CRYPT_REFERENCE "' < '" + requestFile.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  // Reads until fread returns 0, so the child can't block on a full pipe while it is being waited
  // for. A null pipe skips the loop.
  for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  // pclose gives the child's wait status, which is 0 only after a normal exit with code 0. A
  // failed popen is mapped to -1, so one check covers both, and the output collected so far is
  // printed with the failure.
  EXPECT_EQ(pipe != nullptr ? ::pclose(pipe) : -1, 0) << output;
  return Json::parse(output);
}

// The array is taken by value and moved into the request, so a caller can pass the same items
// again, as the loop over both kinds does.
Json referenceRequest(const std::string& mode, int iterations, Json items) {
  return Json{{"mode", mode},
              {"passphrase", kPassphrase},
              {"iterations", iterations},
              {"items", std::move(items)}};
}

TEST(ZorvCryptTest, RoundTripsTextsWithBothKinds) {
  for (const ZorvCrypt& crypt : {ordinary(), transfer()}) {
    for (const std::string& text : kTexts) {
      const std::optional<std::string> message = encrypt(crypt, text);
      // Must be an ASSERT: the next line dereferences the optional.
      ASSERT_TRUE(message.has_value()) << text.size() << " bytes";
      EXPECT_EQ(decrypt(crypt, *message), text) << text.size() << " bytes";
    }
  }
}

TEST(ZorvCryptTest, MessagesOfOneInstanceShareVersionAndSaltButNotNonce) {
  const ZorvCrypt crypt = ordinary();
  const std::string first = bytesOf(encrypt(crypt, "same text").value());
  const std::string second = bytesOf(encrypt(crypt, "same text").value());
  EXPECT_NE(first, second);
  EXPECT_EQ(first[0], '\x01');
  // Byte 0 is the version, bytes 1 to 16 the salt and bytes 17 to 28 the nonce. The salt stays the
  // same within an instance, and with it the key, so the nonce has to differ from message to
  // message.
  EXPECT_EQ(first.substr(0, 17), second.substr(0, 17));
  EXPECT_NE(first.substr(17, 12), second.substr(17, 12));
  // The empty text still carries a GZIP stream (20 bytes) besides version, salt, nonce and tag.
  EXPECT_EQ(bytesOf(encrypt(crypt, "").value()).size(), ZorvCrypt::kOverhead + 20);

  // Another instance with the same passphrase has its own salt and reads the first one's.
  const ZorvCrypt other = ordinary();
  const std::string third = bytesOf(encrypt(other, "x").value());
  EXPECT_NE(first.substr(1, 16), third.substr(1, 16));
  // Works because the reader derives the key from the salt carried in the message, not from its
  // own.
  EXPECT_EQ(decrypt(other, encodeBase64(first)), "same text");
}

// Both kinds get the same passphrase here. They differ in the iteration count, as the reference
// tests show, and so arrive at different keys. The last check proves that the message itself was
// readable.
TEST(ZorvCryptTest, OnlyTheSameKindAndPassphraseDecrypt) {
  const std::string fromOrdinary = encrypt(ordinary(), "text").value();
  const std::string fromTransfer = encrypt(transfer(), "text").value();
  EXPECT_EQ(decrypt(transfer(), fromOrdinary), std::nullopt);
  EXPECT_EQ(decrypt(ordinary(), fromTransfer), std::nullopt);
  EXPECT_EQ(decrypt(ordinary("another passphrase"), fromOrdinary), std::nullopt);
  EXPECT_EQ(decrypt(ordinary(""), fromOrdinary), std::nullopt);
  EXPECT_EQ(decrypt(ordinary(), fromOrdinary), "text");
}

TEST(ZorvCryptTest, MalformedMessagesGiveNone) {
  const ZorvCrypt crypt = ordinary();
  const std::string message = encrypt(crypt, "hello").value();
  std::string bytes = bytesOf(message);
  std::string version2 = bytes;
  version2[0] = '\x02';
  std::string withNewline = message;
  // Position 8 lies between two groups of four characters, where wrapped Base64 would also break,
  // so only the line break itself can be the reason for refusal.
  withNewline.insert(8, "\n");
  // The message is random and may contain neither '+' nor '/'. This copy then equals the original,
  // and the case below puts '-' in place of the first character instead, so the text is sure to
  // hold a character outside the standard alphabet.
  std::string urlSafe = message;
  for (char& c : urlSafe)
    c = c == '+' ? '-' : c == '/' ? '_' : c;

  // "AQID" decodes to the bytes 1, 2, 3: the right version, but far below the minimum of 45 bytes,
  // which the 44-byte case misses by one. The padding case needs a message that ends in '='. If
  // the encrypted length were a multiple of three, find would return npos and substr the whole
  // valid message, so check this when changing "hello".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"not Base64", "this is not Base64!"},
      {"three bytes", "AQID"},
      {"version 2", encodeBase64(version2)},
      {"44 bytes", encodeBase64(bytes.substr(0, ZorvCrypt::kOverhead - 1))},
      {"tag cut off", encodeBase64(bytes.substr(0, bytes.size() - 1))},
      {"extra byte", encodeBase64(bytes + "\x00"s)},
      {"line break inside", withNewline},
      {"padding missing", message.substr(0, message.find('='))},
      {"URL-safe alphabet", urlSafe == message ? "-" + message.substr(1) : urlSafe},
  };
  for (const auto& [name, text] : cases)
    EXPECT_EQ(decrypt(crypt, text), std::nullopt) << name;
}

// Runs through version, salt, nonce, ciphertext and tag alike. The 128 flips within the salt each
// lead to a different key, so a longer text adds decryptions but no further salts.
TEST(ZorvCryptTest, EverySingleBitFlipIsRejected) {
  const ZorvCrypt crypt = ordinary();
  const std::string bytes = bytesOf(encrypt(crypt, "short note").value());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string flipped = bytes;
      flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
      EXPECT_EQ(decrypt(crypt, encodeBase64(flipped)), std::nullopt)
          << "byte " << i << " bit " << bit;
    }
  }
}

// The byte 0xFF never occurs in UTF-8, and 0xD0 opens a two-byte character that is missing its
// second byte. Such text is refused before encryption, matching the reader, which refuses it after
// decryption.
TEST(ZorvCryptTest, InvalidUtf8IsNotEncrypted) {
  EXPECT_EQ(encrypt(ordinary(), "bad \xff\xfe bytes"), std::nullopt);
  EXPECT_EQ(encrypt(ordinary(), "cut \xd0"), std::nullopt);
}

// More senders than the cache holds, read in turn twice: evicted keys are derived again and a
// cached key never serves another salt.
TEST(ZorvCryptTest, ReadsManySendersInTurn) {
  const ZorvCrypt reader = ordinary();
  std::vector<std::string> messages;
  // A new sender per message gives each one its own salt. With a single shared sender, one cached
  // key would serve all twelve.
  for (int i = 0; i < 12; ++i)
    messages.push_back(encrypt(ordinary(), "from sender " + std::to_string(i)).value());
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(decrypt(reader, messages[i]), "from sender " + std::to_string(i));
  }
}

// The instance and the message are taken by value, so they live in the coroutine frame after the
// loop iteration that created them has ended. The two pointers are not owned: their targets must
// outlive the task.
Task<void> decryptInto(ZorvCrypt crypt, std::string message, std::optional<std::string>* result,
                       int* done) {
  Task<std::optional<std::string>> decryption = crypt.decryptAesString(std::move(message));
  *result = co_await decryption;
  // Counted only after the result is stored, so a full count means that all results are in place.
  ++*done;
}

// Downloads run side by side: all wait for the one derivation of the sender's salt.
TEST(ZorvCryptTest, ReadsMessagesSideBySide) {
  const ZorvCrypt sender = ordinary();
  const ZorvCrypt reader = ordinary();
  constexpr int kCount = 20;
  // Sized up front, because the tasks hold pointers to the elements and a reallocation would leave
  // them dangling.
  std::vector<std::optional<std::string>> results(kCount);
  int done = 0;
  for (int i = 0; i < kCount; ++i) {
    const std::string message = encrypt(sender, "document " + std::to_string(i)).value();
    spawn(decryptInto(reader, message, &results[i], &done));
  }
  currentScheduler().runUntil([&done] { return done == kCount; });
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(results[i], "document " + std::to_string(i));
  // Settled: the key is cached and later messages still read.
  EXPECT_EQ(decrypt(reader, encrypt(sender, "later").value()), "later");
}

TEST(ZorvCryptReferenceTest, DecryptsWhatTheReferenceEncrypts) {
  Json items = Json::array();
  for (const std::string& text : kTexts)
    items.push_back(Json{{"text", text}});
  for (const bool forTransfer : {false, true}) {
    // The iteration count has to be sent along because the message doesn't reveal it: a message of
    // the wrong kind simply fails to decrypt.
    const int iterations = forTransfer ? ZorvCrypt::kTransferIterations : ZorvCrypt::kIterations;
    const Json messages = runReference(referenceRequest("encrypt", iterations, items));
    const ZorvCrypt crypt = forTransfer ? transfer() : ordinary();
    for (std::size_t i = 0; i < kTexts.size(); ++i)
      EXPECT_EQ(decrypt(crypt, messages[i].get<std::string>()), kTexts[i]) << i;
  }
}

TEST(ZorvCryptReferenceTest, ReferenceDecryptsOurMessages) {
  for (const bool forTransfer : {false, true}) {
    const ZorvCrypt crypt = forTransfer ? transfer() : ordinary();
    Json messages = Json::array();
    for (const std::string& text : kTexts)
      messages.push_back(encrypt(crypt, text).value());
    const int iterations = forTransfer ? ZorvCrypt::kTransferIterations : ZorvCrypt::kIterations;
    const Json texts = runReference(referenceRequest("decrypt", iterations, messages));
    for (std::size_t i = 0; i < kTexts.size(); ++i)
      EXPECT_EQ(texts[i], kTexts[i]) << i;
  }
}

// Authentic messages (the tag matches) whose content is not GZIP of UTF-8 text.
TEST(ZorvCryptReferenceTest, AuthenticButMalformedContentGivesNone) {
  // Each item departs from the proper form in one respect. Fields left out take the script's
  // defaults, which the control at the end shows to be a readable message.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"plain text, not GZIP", {{"plainHex", "68656c6c6f"}, {"gzip", false}}},
      {"empty ciphertext", {{"plainHex", ""}, {"gzip", false}}},
      {"GZIP cut short", {{"plainHex", "68656c6c6f"}, {"cut", 4}}},
      {"invalid UTF-8 inside", {{"plainHex", "6f6bfffe"}}},
      {"overlong UTF-8 inside", {{"plainHex", "c0af"}}},
      {"version 2", {{"plainHex", "6f6b"}, {"version", 2}}},
  };
  Json items = Json::array();
  for (const auto& [name, item] : cases)
    items.push_back(item);
  items.push_back(Json{{"plainHex", "6f6b"}});  // the control: "ok" in proper form
  const Json messages = runReference(referenceRequest("encrypt", ZorvCrypt::kIterations, items));
  const ZorvCrypt crypt = ordinary();
  // The control was appended last, so messages[i] still belongs to cases[i].
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(decrypt(crypt, messages[i].get<std::string>()), std::nullopt) << cases[i].first;
  // Without this control, a wrong key or a broken script would also make the cases above give
  // nullopt.
  EXPECT_EQ(decrypt(crypt, messages.back().get<std::string>()), "ok");
}

}  // namespace
}  // namespace zorv
