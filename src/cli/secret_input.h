#pragma once

#include <optional>
#include <string>

namespace zorv::cli {

// Secrets never come on the command line, where the process list shows them: they come from a
// file or an environment variable named there. Error messages name the source, never the secret.

// The whole file without one trailing line feed; an empty secret is bad usage.
std::string readSecretFile(const std::string& path);

// The file that a required option names (--password-file F); without the option, the usage
// error.
std::string requiredSecretFile(const std::optional<std::string>& path, const std::string& usage);

// The variable's value; none when it is unset or empty.
std::optional<std::string> secretFromEnv(const std::string& variable);

}  // namespace zorv::cli
