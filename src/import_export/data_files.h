#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zorv {

// The whole file, or none with its error logged. The text has spare capacity behind its end,
// so the JSON reader can scan it in place without a second copy.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Writes the whole file beside the target and renames it over, so a crash never leaves half a
// file; none on success, else the error's text.
std::optional<std::string> saveFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace zorv
