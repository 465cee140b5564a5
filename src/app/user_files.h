#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zorv {

// Small files the application keeps in the user's desktop folders (entry, icon).

// The whole file, or none with the reason in `error`.
std::optional<std::string> readUserFile(const std::filesystem::path& path, std::string& error);

// Written beside the target with mode 0644 and renamed over it, so a crash never leaves half a
// file. False with the reason in `error`.
bool writeUserFileAtomically(const std::filesystem::path& path, const std::string& text,
                             std::string& error);

}  // namespace zorv
