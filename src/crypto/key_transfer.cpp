/*
 * Turns an encryption key into password-protected text and back. Packing checks the password,
 * derives a transfer cipher from it and encrypts the key's text form; unpacking derives the cipher
 * again from the password, decrypts and parses. Both move the password into the cipher, so the
 * password checks have to run before that.
 */
#include "crypto/key_transfer.h"

#include <optional>

#include "crypto/password_rules.h"
#include "crypto/zorv_crypt.h"
#include "runtime/errors.h"

namespace zorv {

Task<std::variant<std::string, CryptMessage>> packTransferMessage(EncryptKey key,
                                                                  std::string password) {
  if (std::optional<CryptMessage> problem = checkPassword(password))
    co_return *problem;
  // Tasks are locals: g++ 12 may destroy temporaries of a co_await operand twice.
  Task<ZorvCrypt> creation = ZorvCrypt::createForTransfer(std::move(password));
  const ZorvCrypt crypt = co_await creation;
  Task<std::optional<std::string>> encryption = crypt.encryptAesString(key.toString());
  std::optional<std::string> message = co_await encryption;
  if (!message)
    co_return CryptMessage{.key = "app.crypt.encryptionError"};
  co_return std::move(*message);
}

Task<std::variant<EncryptKey, CryptMessage>> unpackTransferMessage(std::string message,
                                                                   std::string password) {
  if (passwordLength(password) < kPasswordMinLength)
    co_return passwordTooShortMessage();
  Task<ZorvCrypt> creation = ZorvCrypt::createForTransfer(std::move(password));
  const ZorvCrypt crypt = co_await creation;
  Task<std::optional<std::string>> decryption = crypt.decryptAesString(std::move(message));
  const std::optional<std::string> plain = co_await decryption;
  // The cipher gives none for a wrong password and for a damaged message alike, so one message has
  // to cover both. Testing for empty text here keeps it from reaching the parser and being
  // reported as bad JSON.
  if (!plain || plain->empty())
    co_return CryptMessage{.key = "app.crypt.incorrectCorrupted"};
  try {
    co_return EncryptKey::fromString(*plain);
  } catch (const FormatError&) {
    co_return CryptMessage{.key = "app.crypt.decryptedNotJson"};
  } catch (const TypeError&) {
    co_return CryptMessage{.key = "app.crypt.invalidPassword"};
  }
}

}  // namespace zorv
