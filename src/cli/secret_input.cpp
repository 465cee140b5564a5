/*
 * Reads a passphrase from a file or an environment variable and never returns an empty one. A
 * missing or empty file ends the command, while an unset or empty variable gives nullopt and
 * leaves the decision to the caller.
 */
#include "cli/secret_input.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cli/command.h"

namespace zorv::cli {

std::string readSecretFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw CliError(kExitFailed, "cannot read the file '" + path + "'");
  std::string secret(std::istreambuf_iterator<char>(file), {});
  // Takes off one line feed at most: "abc\n\n" becomes "abc\n", and a carriage return stays part
  // of the secret. A file with a single line feed ends up empty and is refused below.
  if (secret.ends_with('\n'))
    secret.pop_back();
  if (secret.empty())
    throw CliError(kExitUsage, "the file '" + path + "' holds no passphrase");
  return secret;
}

std::string requiredSecretFile(const std::optional<std::string>& path, const std::string& usage) {
  if (!path)
    throw CliError(kExitUsage, "usage: " + usage);
  return readSecretFile(*path);
}

std::optional<std::string> secretFromEnv(const std::string& variable) {
  const char* value = std::getenv(variable.c_str());
  if (value == nullptr || *value == '\0')
    return std::nullopt;
  return std::string(value);
}

}  // namespace zorv::cli
