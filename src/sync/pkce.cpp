/*
 * Makes the random and hashed values for an OAuth login. newPkcePair draws a verifier with
 * randomUrlSafeText and hashes it with pkceChallenge, and both results pass through base64Url.
 */
#include "sync/pkce.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "documents/base64.h"

namespace zorv {
namespace {

// Base64url of RFC 4648 section 5, without the padding RFC 7636 leaves out.
std::string base64Url(std::string_view bytes) {
  std::string text = encodeBase64(bytes);
  // 32 bytes encode to 44 characters ending in one "="; dropping it leaves 43.
  while (!text.empty() && text.back() == '=')
    text.pop_back();
  for (char& c : text) {
    if (c == '+')
      c = '-';
    else if (c == '/')
      c = '_';
  }
  return text;
}

}  // namespace

std::string randomUrlSafeText(std::size_t bytes) {
  std::string random(bytes, '\0');
  // Any result but 1 means the buffer was not filled with usable random bytes, so nothing is
  // returned from it.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("the secure random source failed");
  return base64Url(random);
}

std::string pkceChallenge(std::string_view verifier) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 digest failed");
  return base64Url(std::string_view(reinterpret_cast<const char*>(digest), length));
}

PkcePair newPkcePair() {
  // 32 bytes give the 43 characters RFC 7636 recommends.
  std::string verifier = randomUrlSafeText(32);
  // The hash covers the verifier's text, not its raw bytes, and is taken before the verifier is
  // moved out.
  std::string challenge = pkceChallenge(verifier);
  return {std::move(verifier), std::move(challenge)};
}

}  // namespace zorv
