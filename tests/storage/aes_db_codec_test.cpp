/*
 * Checks the codec that turns a line of a database file into encrypted text and back. An encoded
 * line is a fixed prefix followed by the Base64 of a 16-byte IV and the AES-256-CBC ciphertext,
 * under a key derived from a secret string. The helpers take lines apart with OpenSSL calls of
 * their own, so the format itself is tested and not just the round trip. Text that cannot be
 * decoded has to come back as it was.
 */
#include "storage/aes_db_codec.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

namespace zorv {
namespace {

// Pure ASCII and longer than 32 characters, so its first 32 bytes are also its first 32 UTF-16
// units; the key test relies on this.
const std::string kSecret = "Q7!vR#x2^mZ$kP9&bW*eT(yN)uJ_hG+fD=sA[cL]oI{nM}zX|wV<tU>qS?rE~p0";
const std::string kOtherSecret = "a8;Lk3@Wq!Zr5^Tn&Yp0*Mv#Xc7(Bs)Hd_Jf+Gg=Kl[Ee]Rt{Yu}Io|Pa<Sd>Fg?";

std::vector<unsigned char> base64Bytes(const std::string& text) {
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  EXPECT_GE(n, 0);
  // EVP_DecodeBlock counts padding as if it were data, so the extra bytes come off here: QQ== is
  // reported as 3 bytes but holds 1.
  out.resize(static_cast<std::size_t>(n) - (text.ends_with("==")  ? 2
                                            : text.ends_with("=") ? 1
                                                                  : 0));
  return out;
}

std::string base64Text(const std::vector<unsigned char>& bytes) {
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock appends: 16 bytes need 18 / 3 * 4 = 24 characters and the NUL. The resize
  // below drops the NUL.
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Decrypts with OpenSSL directly, so the line form is checked independently of the codec.
std::string decryptIndependently(const std::vector<unsigned char>& ivAndCipher, const AesKey& key) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // The update step may need room for one block more than its input; counting the 16 bytes of the
  // IV gives just that.
  std::string plain(ivAndCipher.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int n = 0;
  int last = 0;
  // The first 16 bytes serve as the IV and the rest as ciphertext, so the input must hold at least
  // 16. The final step checks and strips the padding, and a step runs only if the one before it
  // succeeded.
  const bool ok = EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(),
                                     ivAndCipher.data()) == 1 &&
                  EVP_DecryptUpdate(context, out, &n, ivAndCipher.data() + 16,
                                    static_cast<int>(ivAndCipher.size() - 16)) == 1 &&
                  EVP_DecryptFinal_ex(context, out + n, &last) == 1;
  EVP_CIPHER_CTX_free(context);
  EXPECT_TRUE(ok);
  plain.resize(static_cast<std::size_t>(n + last));
  return plain;
}

TEST(AesDbCodecTest, EncodedLineIsIvAndCbcCiphertextInBase64) {
  const AesDbCodec codec(kSecret);
  const std::vector<std::string> lines = {
      "{}",
      R"({"key":"d1","value":{"title":"Заметка о встрече","body":"secret plans"}})",
      R"({"k":"01234567"})",  // exactly one block: padding adds a whole block
      R"({"key":")" + std::string(100'000, 'x') + R"("})",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 40));
    const std::string encoded = codec.encode(line);
    ASSERT_TRUE(encoded.starts_with("AES_ENC:"));
    EXPECT_EQ(encoded.find("secret plans"), std::string::npos);
    EXPECT_EQ(encoded.find("Заметка"), std::string::npos);

    const std::vector<unsigned char> bytes = base64Bytes(encoded.substr(8));
    // Padding adds 1 to 16 bytes. The 2-byte line fills one block, 16 + 16 = 32 bytes with the IV;
    // the 16-byte line needs two, 16 + 32 = 48.
    EXPECT_EQ(bytes.size(), 16 + (line.size() / 16 + 1) * 16);
    EXPECT_EQ(decryptIndependently(bytes, deriveKey(kSecret)), line);
    EXPECT_EQ(codec.decode(encoded), line);
  }
}

TEST(AesDbCodecTest, EveryEncodingHasItsOwnIv) {
  const AesDbCodec codec(kSecret);
  const std::string line = R"({"key":"d1","value":{"title":"same"}})";
  const std::string first = codec.encode(line);
  const std::string second = codec.encode(line);
  EXPECT_NE(first, second);
  // 20 Base64 characters carry 15 of the 16 IV bytes, which keeps the comparison clear of the
  // ciphertext.
  EXPECT_NE(first.substr(0, 8 + 20), second.substr(0, 8 + 20));  // the IV's Base64
  EXPECT_EQ(codec.decode(first), line);
  EXPECT_EQ(codec.decode(second), line);
}

TEST(AesDbCodecTest, UndecodableTextComesBackUnchanged) {
  const AesDbCodec codec(kSecret);
  const std::string valid = codec.encode(R"({"key":"d1","value":{"title":"three blocks"}})");
  const std::vector<unsigned char> validBytes = base64Bytes(valid.substr(8));
  const auto encodedBytes = [](std::size_t count) {
    // The fill byte does not matter, since the length alone rules these inputs out.
    return "AES_ENC:" + base64Text(std::vector<unsigned char>(count, 0x41));
  };
  // The inputs fail at different stages: prefix, Base64, length, padding, UTF-8 or JSON. A wrong
  // key can by chance leave padding that looks right, and then the checks on the decrypted text
  // have to catch it.
  const std::vector<std::string> inputs = {
      R"({"key":"d1","value":{}})",  // plain JSON line without the prefix
      "not json at all",
      "",
      "AES_ENC:",
      "AES_ENC:!!!!",
      "AES_ENC:" + valid.substr(8, valid.size() - 9),  // padding cut off
      "AES_ENC: " + valid.substr(8),                   // white space
      "AES_ENC:" + valid.substr(8, 20) + "\n" + valid.substr(28),
      "AES_ENC:" + valid.substr(8) + "====",
      encodedBytes(15),  // shorter than an IV
      encodedBytes(16),  // an IV without ciphertext
      encodedBytes(33),  // ciphertext that is not whole blocks
      "AES_ENC:" + base64Text({validBytes.begin(), validBytes.end() - 16}),  // last block lost
      AesDbCodec(kOtherSecret).encode(R"({"key":"d1"})"),                    // another file's key
      codec.encode("plain words, not JSON"),
      codec.encode("{\"title\":\"\xff\xfe\"}"),  // decrypts to ill-formed UTF-8
      codec.encode(R"({"key":"d1")"),            // truncated JSON
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.substr(0, 40));
    EXPECT_EQ(codec.decode(input), input);
  }
}

// CBC has no integrity check, so a damaged line may still decrypt; it must never crash.
TEST(AesDbCodecTest, DamagedLinesNeverCrash) {
  const AesDbCodec codec(kSecret);
  const std::string valid = codec.encode(R"({"key":"d1","value":{"title":"t"}})");
  // Swaps each character in turn for two valid Base64 characters, the padding sign, a NUL and a
  // non-ASCII byte, and also cuts the line at each position. The decoded result is left open, and
  // only an exception fails the test.
  for (std::size_t i = 0; i < valid.size(); ++i) {
    for (const char replacement : {'A', '/', '=', '\0', '\xff'}) {
      std::string damaged = valid;
      damaged[i] = replacement;
      EXPECT_NO_THROW(codec.decode(damaged));
    }
    EXPECT_NO_THROW(codec.decode(valid.substr(0, i)));
  }
}

TEST(AesDbCodecTest, DeriveKeyTakesLowBytesOfTheFirst32Utf16Units) {
  const auto keyOf = [](std::vector<std::uint8_t> bytes) {
    // Starts out zeroed, so the positions that a short secret does not reach are expected to be
    // zero.
    AesKey key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
  };
  struct Case {
    std::string secret;
    AesKey key;
  };
  // The ill-formed secret is written as two adjacent literals because a b right after the escape
  // would be read as another hex digit of it.
  const std::vector<Case> cases = {
      {"", AesKey{}},
      {"0123456789", keyOf({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'})},
      {kSecret, keyOf(std::vector<std::uint8_t>(kSecret.begin(), kSecret.begin() + 32))},
      // ж U+0436, € U+20AC, 😀 U+1F600 = D83D DE00, é U+00E9
      {"ж€😀é", keyOf({0x36, 0xAC, 0x3D, 0x00, 0xE9})},
      // An ill-formed byte reads as U+FFFD.
      {"a\xff"
       "b",
       keyOf({'a', 0xFD, 'b'})},
      // 31 units, then a surrogate pair: only its high half fits.
      {std::string(31, 'z') + "😀",
       [] {
         AesKey key;
         key.fill('z');
         // The letters take indexes 0 to 30. The high surrogate D83D gives its low byte 3D to
         // index 31, and the low surrogate would be the 33rd unit.
         key[31] = 0x3D;
         return key;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secret);
    EXPECT_EQ(deriveKey(c.secret), c.key);
  }
}

}  // namespace
}  // namespace zorv
