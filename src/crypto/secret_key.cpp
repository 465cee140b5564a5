#include "crypto/secret_key.h"

#include "documents/date_helpers.h"
#include "documents/sha256.h"
#include "documents/text_helpers.h"
#include "documents/zorv_id.h"

namespace zorv {
namespace {

// Not a secret: it only keeps fingerprints apart from plain digests of a reversed text.
constexpr std::string_view kFingerprintPrefix = "zKfp1#";

}  // namespace

std::string newSecretKey() {
  return ZorvId::randomString(kSecretKeyLength, ZorvId::chars.size());
}

std::string hashOfSecretKey(std::string_view key) {
  return sha256FromString(std::string(kFingerprintPrefix) + reverseString(key));
}

std::string keyFileName() {
  return "zorv-" + dateFileFormat() + "." + std::string(kKeyFileExtension);
}

}  // namespace zorv
