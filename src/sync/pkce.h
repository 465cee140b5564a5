#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorv {

// The proof key of one authorization (RFC 7636, method S256).
struct PkcePair {
  std::string verifier;   // 43 characters of the unreserved alphabet, from the secure source
  std::string challenge;  // BASE64URL(SHA-256(verifier)) without padding
};

PkcePair newPkcePair();
std::string pkceChallenge(std::string_view verifier);
// Base64url without padding of `bytes` random bytes from the secure source (the `state` value).
std::string randomUrlSafeText(std::size_t bytes);

}  // namespace zorv
