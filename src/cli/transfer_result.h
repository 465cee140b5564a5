#pragma once

#include <utility>
#include <variant>

#include "cli/command.h"
#include "crypto/crypt_message.h"

namespace zorv::cli {

// The value of packing or unpacking a transfer message; a broken password rule or a message that
// does not open ends the command with status 1 and the message key.
template <typename T>
T transferValue(std::variant<T, CryptMessage> result) {
  if (const auto* problem = std::get_if<CryptMessage>(&result))
    throw CliError(kExitFailed, problem->key);
  return std::get<T>(std::move(result));
}

}  // namespace zorv::cli
