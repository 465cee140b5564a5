/*
 * Checks that pkceChallenge turns a known verifier into its known challenge, and that newPkcePair
 * gives fresh pairs whose two halves belong together.
 */
#include "sync/pkce.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv {
namespace {

TEST(Pkce, ChallengeOfTheRfc7636AppendixBVerifier) {
  EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, NewPairsAreFreshUnpaddedUrlSafeAndMatch) {
  const PkcePair first = newPkcePair();
  const PkcePair second = newPkcePair();
  EXPECT_NE(first.verifier, second.verifier);
  for (const PkcePair& pair : {first, second}) {
    // 43 characters: the shortest verifier RFC 7636 allows, from 32 random bytes.
    EXPECT_EQ(pair.verifier.size(), 43u);
    // Only the base64url alphabet may appear; '+', '/' or '=' would need escaping in a query.
    EXPECT_EQ(pair.verifier.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(pair.challenge, pkceChallenge(pair.verifier));
  }
}

}  // namespace
}  // namespace zorv
