/*
 * Encrypts and decrypts text with AES-256-GCM under keys derived from a passphrase. Encryption
 * validates the text, compresses it, seals it under the instance's own salt and encodes it;
 * decryption undoes these steps in reverse, taking the salt from the message. Both get keys
 * through keyForSalt, which looks in the cache, then joins or starts a derivation that a worker
 * thread computes. The state has no locks and relies on the loop thread alone, so code after a
 * co_await must allow for changes other coroutines made meanwhile.
 */
#include "crypto/zorv_crypt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <future>
#include <string_view>
#include <utility>
#include <vector>

#include "crypto/gzip.h"
#include "documents/base64.h"
#include "runtime/logger.h"
#include "runtime/run_blocking.h"

namespace zorv {

namespace {

using Derivation = std::shared_future<std::optional<CryptKey>>;

// The passphrase, shared with derivation workers and wiped when the last one lets it go.
struct Passphrase {
  explicit Passphrase(std::string value) : text(std::move(value)) {}
  // Not copyable, so the loop and the workers share one buffer through the pointer and the
  // destructor wipes that buffer.
  Passphrase(const Passphrase&) = delete;
  Passphrase& operator=(const Passphrase&) = delete;
  // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about to
  // be freed.
  ~Passphrase() { OPENSSL_cleanse(text.data(), text.size()); }
  std::string text;
};

}  // namespace

// Used on the loop thread only; derivation workers see nothing but the passphrase.
struct ZorvCrypt::State {
  State(std::string passphrase, bool transfer)
      : key(std::make_shared<const Passphrase>(std::move(passphrase))), forTransfer(transfer) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (secretKey)
      OPENSSL_cleanse(secretKey->data(), secretKey->size());
    for (auto& [salt, derived] : cache)
      OPENSSL_cleanse(derived.data(), derived.size());
  }

  int iterations() const { return forTransfer ? kTransferIterations : kIterations; }

  std::optional<CryptKey> cached(const CryptSalt& wanted) {
    const auto found = std::find_if(cache.begin(), cache.end(),
                                    [&](const auto& entry) { return entry.first == wanted; });
    if (found == cache.end())
      return std::nullopt;
    // Moves the hit to the front and shifts the entries before it back by one: with A, B, C
    // cached, asking for C leaves C, A, B. The last entry is therefore the one unused for longest.
    std::rotate(cache.begin(), found, found + 1);  // most recently used first
    return cache.front().second;
  }

  void remember(const CryptSalt& salt, const CryptKey& derived) {
    // Several coroutines can wait for one derivation and each calls this afterwards. The first
    // inserts the key; the later ones find it here, so a salt is not stored twice.
    if (cached(salt))
      return;
    if (cache.size() == kCacheSize) {
      // Wiped before removal, since pop_back leaves the bytes of an array in the vector's storage.
      OPENSSL_cleanse(cache.back().second.data(), cache.back().second.size());
      cache.pop_back();
    }
    cache.insert(cache.begin(), {salt, derived});
  }

  // A handful of devices share an account; each device's messages carry one salt.
  static constexpr std::size_t kCacheSize = 8;

  const std::shared_ptr<const Passphrase> key;
  const bool forTransfer;
  // The salt this instance encrypts with. It stays empty when the random source fails; encryption
  // then gives none, while decryption still works because it reads the salt from the message.
  std::optional<CryptSalt> salt;
  // The key for the salt above, held outside the cache so that messages with many other salts
  // cannot push it out.
  std::optional<CryptKey> secretKey;
  std::vector<std::pair<CryptSalt, CryptKey>> cache;
  // Derivations under way, so that documents downloaded side by side wait for one derivation.
  std::vector<std::pair<CryptSalt, Derivation>> pending;
};

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Fetched once: OpenSSL 3 otherwise looks the algorithm up again for every message.
const EVP_CIPHER* aes256Gcm() {
  // Null when the fetch fails, which is why seal and open test the pointer before use.
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  return cipher;
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytesOf(std::string& text) {
  return reinterpret_cast<unsigned char*>(text.data());
}

bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  for (std::int64_t i = 0; i < length;) {
    UChar32 c;
    // U8_NEXT advances i past the sequence it reads and sets c negative when that sequence is
    // ill-formed.
    U8_NEXT(bytes, i, length, c);
    if (c < 0)
      return false;
  }
  return true;
}

// Runs on a worker thread: must not touch anything but its arguments.
std::optional<CryptKey> pbkdf2(std::string_view passphrase, const CryptSalt& salt,
                               int iterations) noexcept {
  // OpenSSL takes the length as an int, so a longer passphrase is refused rather than narrowed.
  if (passphrase.size() > INT_MAX)
    return std::nullopt;
  CryptKey derived;
  if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(derived.size()), derived.data()) != 1) {
    return std::nullopt;
  }
  return derived;
}

std::optional<CryptSalt> randomSalt() {
  CryptSalt salt;
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    return std::nullopt;
  return salt;
}

// The key for a salt: from the cache, or derived off the loop and then cached.
Task<std::optional<CryptKey>> keyForSalt(std::shared_ptr<ZorvCrypt::State> state, CryptSalt salt) {
  if (auto known = state->cached(salt))
    co_return known;
  auto running = std::find_if(state->pending.begin(), state->pending.end(),
                              [&](const auto& entry) { return entry.first == salt; });
  if (running == state->pending.end()) {
    // Deferred: the first worker to ask computes it, the others block until it is there.
    Derivation derivation = std::async(std::launch::deferred, [key = state->key, salt,
                                                               iterations = state->iterations()] {
                              return pbkdf2(key->text, salt, iterations);
                            }).share();
    // Registered before the first suspension, so a second caller with the same salt finds this
    // entry instead of starting its own derivation. The closure holds the passphrase pointer and
    // copies of the salt and count, not the state, which workers must not touch.
    running = state->pending.insert(state->pending.end(), {salt, std::move(derivation)});
  }
  // Holds its own copy of the shared future: the vector may grow or shrink during the wait, which
  // would invalidate the iterator.
  auto wait = [derivation = running->second] { return derivation.get(); };
  // g++ 12 may destroy temporaries of a co_await operand twice, so the task is a local.
  Task<std::optional<CryptKey>> waiting = runBlocking(std::move(wait));
  std::optional<CryptKey> derived = co_await waiting;
  // Erased by salt, not through the old iterator, for the same reason; a later waiter simply finds
  // nothing to erase. A derivation that gave none is dropped here without being cached, so the
  // next request tries again.
  std::erase_if(state->pending, [&](const auto& entry) { return entry.first == salt; });
  if (derived)
    state->remember(salt, *derived);
  co_return derived;
}

// version ‖ salt ‖ nonce ‖ ciphertext ‖ tag
std::optional<std::string> seal(const CryptKey& key, const CryptSalt& salt,
                                std::string_view plain) {
  // Leaves room for the overhead, so that the whole message, and with it the length passed to
  // OpenSSL, fits an int.
  if (plain.size() > static_cast<std::size_t>(INT_MAX) - ZorvCrypt::kOverhead)
    return std::nullopt;
  const EVP_CIPHER* cipher = aes256Gcm();
  const CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (cipher == nullptr || !context)
    return std::nullopt;

  // The overhead is 1 + 16 + 12 + 16 = 45 bytes. For 100 plain bytes the message has 145: salt at
  // offset 1, nonce at 17, ciphertext at 29 and tag at 129.
  std::string message(ZorvCrypt::kOverhead + plain.size(), '\0');
  unsigned char* out = bytesOf(message);
  out[0] = ZorvCrypt::kVersion;
  std::memcpy(out + 1, salt.data(), salt.size());
  unsigned char* nonce = out + 1 + salt.size();
  unsigned char* body = nonce + ZorvCrypt::kNonceSize;
  // Drawn anew for each message, because the instance keeps one key and GCM loses its protection
  // when a nonce repeats under the same key.
  if (RAND_bytes(nonce, static_cast<int>(ZorvCrypt::kNonceSize)) != 1)
    return std::nullopt;

  int written = 0;
  int finalWritten = 0;
  // GCM adds no padding, so the ciphertext must be exactly as long as the plain bytes. The tag can
  // be read only after the final call.
  if (EVP_EncryptInit_ex2(context.get(), cipher, key.data(), nonce, nullptr) != 1 ||
      EVP_EncryptUpdate(context.get(), body, &written, bytesOf(plain),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), body + written, &finalWritten) != 1 ||
      static_cast<std::size_t>(written + finalWritten) != plain.size() ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG,
                          static_cast<int>(ZorvCrypt::kTagSize), body + plain.size()) != 1) {
    return std::nullopt;
  }
  return message;
}

// The plain bytes of a message whose layout was checked, or none when the tag does not match.
std::optional<std::string> open(const CryptKey& key, std::string_view message) {
  const EVP_CIPHER* cipher = aes256Gcm();
  const CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (cipher == nullptr || !context)
    return std::nullopt;
  const unsigned char* nonce = bytesOf(message) + 1 + sizeof(CryptSalt);
  const unsigned char* body = nonce + ZorvCrypt::kNonceSize;
  // Cannot wrap below zero, because decryptWith has already refused messages shorter than the
  // overhead; one of exactly 45 bytes gives an empty body.
  const std::size_t bodySize = message.size() - ZorvCrypt::kOverhead;
  // EVP_CTRL_GCM_SET_TAG takes a non-const pointer but only copies the tag.
  auto* tag = const_cast<unsigned char*>(body + bodySize);

  std::string plain(bodySize, '\0');
  int written = 0;
  int finalWritten = 0;
  // The tag must be set before the final call, which compares it. Until that succeeds the
  // decrypted bytes are unauthenticated, so on failure they are wiped and not returned.
  if (EVP_DecryptInit_ex2(context.get(), cipher, key.data(), nonce, nullptr) != 1 ||
      EVP_DecryptUpdate(context.get(), bytesOf(plain), &written, body,
                        static_cast<int>(bodySize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG,
                          static_cast<int>(ZorvCrypt::kTagSize), tag) != 1 ||
      EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + written, &finalWritten) != 1) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  plain.resize(static_cast<std::size_t>(written + finalWritten));
  return plain;
}

// The state is taken by value so that the coroutine frame owns a share of it and the ZorvCrypt
// object may go away while the task is suspended.
Task<std::optional<std::string>> encryptWith(std::shared_ptr<ZorvCrypt::State> state,
                                             std::string text) {
  try {
    if (!isValidUtf8(text) || !state->salt)
      co_return std::nullopt;
    // Compression has to come before encryption, since ciphertext looks random and hardly shrinks.
    const std::optional<std::string> compressed = gzipCompress(text);
    if (!compressed)
      co_return std::nullopt;
    // Empty only when the derivation in make gave no key. The result is stored in the shared
    // state, so later calls and copies of the instance reuse it.
    if (!state->secretKey) {
      Task<std::optional<CryptKey>> derivation = keyForSalt(state, *state->salt);
      const std::optional<CryptKey> derived = co_await derivation;
      if (!derived)
        co_return std::nullopt;
      state->secretKey = derived;
    }
    const std::optional<std::string> message = seal(*state->secretKey, *state->salt, *compressed);
    if (!message)
      co_return std::nullopt;
    co_return encodeBase64(*message);
  } catch (const std::exception&) {
    // The reason may quote the input; the caller only needs to know that there is no result.
    logWarning("transfer cipher: encryption failed");
  }
  co_return std::nullopt;
}

Task<std::optional<std::string>> decryptWith(std::shared_ptr<ZorvCrypt::State> state,
                                             std::string text) {
  try {
    const std::optional<std::string> message = decodeBase64(text);
    // The size test comes first: it guards the read of the version byte here and the salt copy
    // below.
    if (!message || message->size() < ZorvCrypt::kOverhead ||
        static_cast<std::uint8_t>((*message)[0]) != ZorvCrypt::kVersion) {
      co_return std::nullopt;
    }
    CryptSalt salt;
    std::memcpy(salt.data(), message->data() + 1, salt.size());
    // When the message carries this instance's own salt, the key make derived is normally still
    // cached and no new derivation is needed.
    Task<std::optional<CryptKey>> derivation = keyForSalt(state, salt);
    const std::optional<CryptKey> key = co_await derivation;
    if (!key)
      co_return std::nullopt;
    const std::optional<std::string> compressed = open(*key, *message);
    if (!compressed)
      co_return std::nullopt;
    std::optional<std::string> plain = gzipDecompress(*compressed);
    if (!plain || !isValidUtf8(*plain))
      co_return std::nullopt;
    co_return plain;
  } catch (const std::exception&) {
    logWarning("transfer cipher: decryption failed");
  }
  co_return std::nullopt;
}

}  // namespace

Task<ZorvCrypt> ZorvCrypt::make(std::string key, bool forTransfer) {
  auto state = std::make_shared<State>(std::move(key), forTransfer);
  // A missing salt or key does not stop creation: the caller still gets an instance, and the
  // failure shows later as an operation that gives none.
  state->salt = randomSalt();
  if (state->salt) {
    try {
      Task<std::optional<CryptKey>> derivation = keyForSalt(state, *state->salt);
      state->secretKey = co_await derivation;
    } catch (const std::exception&) {
      // Encryption derives again, and gives none if that fails too.
      logWarning("transfer cipher: key derivation failed");
    }
  }
  co_return ZorvCrypt(std::move(state));
}

Task<ZorvCrypt> ZorvCrypt::create(std::string key) {
  return make(std::move(key), false);
}

Task<ZorvCrypt> ZorvCrypt::createForTransfer(std::string key) {
  return make(std::move(key), true);
}

// Not a coroutine itself: it passes a copy of the state pointer on and returns the task, so
// nothing refers to this object afterwards.
Task<std::optional<std::string>> ZorvCrypt::encryptAesString(std::string text) const {
  return encryptWith(state_, std::move(text));
}

Task<std::optional<std::string>> ZorvCrypt::decryptAesString(std::string text) const {
  return decryptWith(state_, std::move(text));
}

bool ZorvCrypt::forTransfer() const {
  return state_->forTransfer;
}

}  // namespace zorv
