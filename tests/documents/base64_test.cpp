#include "documents/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv {
namespace {

using std::string_literals::operator""s;

TEST(Base64Test, EveryByteSurvivesTheRoundTrip) {
  std::string bytes;
  for (int i = 0; i < 256; ++i)
    bytes += static_cast<char>(i);
  // Lengths with no, one and two padding characters.
  for (const std::size_t length : {1u, 2u, 3u, 254u, 255u, 256u}) {
    const std::string part = bytes.substr(bytes.size() - length);
    EXPECT_EQ(decodeBase64(encodeBase64(part)), part) << length;
  }
}

// Every byte sequence has exactly one text: the bits that padding leaves over must be zero, so
// a text cannot carry hidden bits past the check that calls itself strict.
TEST(Base64Test, DecodesOnlyCanonicalText) {
  const struct {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"dA==", "t"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"AA==", "\0"s},
      {"+/8=", "\xfb\xff"},
      {"dB==", std::nullopt},
      {"dP==", std::nullopt},
      {"d/==", std::nullopt},
      {"Zm9=", std::nullopt},
      {"Zm+=", std::nullopt},
      {"AAB=", std::nullopt},
      {"", std::nullopt},
      {"Zg", std::nullopt},
      {"Zg=", std::nullopt},
      {"Zg=a", std::nullopt},
      {"Z===", std::nullopt},
      {"====", std::nullopt},
      {"Zg==Zg==", std::nullopt},
      {"Zm9v\n", std::nullopt},
      {" Zm9v", std::nullopt},
      {"Zm-v", std::nullopt},
      {"Zm9\xc3\xa9", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodeBase64(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace zorv
