#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace zorv {

// A key file holds one transfer message: a few hundred bytes. Anything larger is not one.
constexpr std::size_t kMaxKeyFileSize = 64 * 1024;

// The text of a key file, with the line end an editor may add dropped. A file larger than
// kMaxKeyFileSize gives its first kMaxKeyFileSize + 1 bytes, which no password opens; a file
// that cannot be read gives none.
std::optional<std::string> readKeyFileText(const std::string& path);

// Writes the message readable by its owner only; false when that failed.
bool writeKeyFileText(const std::string& path, const std::string& text);

// Asks where to save the message (proposing `fileName`) and writes it there once chosen; a
// failure is reported in the message bar. Both choosers return at once: a nested main loop would
// leave the window, and screen readers with it, without answers while the chooser is open.
void saveKeyFile(std::string text, const std::string& fileName);

// Asks for one file ending in ".zorv.key" and hands its path to `chosen`; nothing on cancel.
void chooseKeyFile(std::function<void(const std::string&)> chosen);

}  // namespace zorv
