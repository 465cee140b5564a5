#pragma once

#include <string>
#include <variant>

#include "crypto/crypt_message.h"
#include "crypto/encrypt_key.h"
#include "runtime/task.h"

namespace zorv {

// The transfer message of a key (what the QR code shows and a key file holds): the key's
// toString encrypted by a transfer instance made from the password. A password that breaks a
// rule gives that rule's message, a failed encryption "app.crypt.encryptionError".
Task<std::variant<std::string, CryptMessage>> packTransferMessage(EncryptKey key,
                                                                  std::string password);

// The key in a transfer message. A password shorter than the minimum gives "app.crypt.minLen"
// without an attempt (the other rules are not asked: older passwords must still open their
// files); no or empty plain text "app.crypt.incorrectCorrupted"; plain text that is not JSON
// "app.crypt.decryptedNotJson"; JSON that is not a key "app.crypt.invalidPassword".
Task<std::variant<EncryptKey, CryptMessage>> unpackTransferMessage(std::string message,
                                                                   std::string password);

}  // namespace zorv
