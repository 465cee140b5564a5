#pragma once

#include <openssl/crypto.h>

#include <string>

namespace zorv {

// Overwrites a password or key before its memory is given back, then empties it.
inline void eraseSecret(std::string& text) {
  if (!text.empty())
    OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

}  // namespace zorv
