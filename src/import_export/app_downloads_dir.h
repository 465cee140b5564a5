#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zorv {

// The application's folders under the desktop's downloads folder; a member's name names its
// folder.
enum class AppDownloadsDir { exports, documents };

std::string_view downloadsDirName(AppDownloadsDir dir);

// The directory, created with its missing parents when needed; none on any file-system error.
std::optional<std::filesystem::path> getOrCreateDir(const std::filesystem::path& path);

// The downloads folder that GLib's user directories name, joined with "ZorvApp" and the
// member's name, and created; none (logged) when there is no downloads folder or it cannot be
// created.
std::optional<std::filesystem::path> getDownloadsDir(AppDownloadsDir dir);

}  // namespace zorv
