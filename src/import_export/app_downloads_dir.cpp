/*
 * Resolves the application's export and document folders below the user's downloads folder,
 * creating them on demand. Failures are returned as none, not thrown.
 */
#include "import_export/app_downloads_dir.h"

#include <glib.h>

#include <string>
#include <system_error>

#include "runtime/logger.h"

namespace zorv {

std::string_view downloadsDirName(AppDownloadsDir dir) {
  return dir == AppDownloadsDir::exports ? "exports" : "documents";
}

std::optional<std::filesystem::path> getOrCreateDir(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    return path;
  // Overwrites any error left by the check above, so a path that does not exist yet is not taken
  // for a failure.
  std::filesystem::create_directories(path, error);
  if (error || !std::filesystem::is_directory(path, error))
    return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> getDownloadsDir(AppDownloadsDir dir) {
  // GLib reads the user directories once per process; a test or a long-lived process may have
  // changed them since.
  g_reload_user_special_dirs_cache();
  // GLib owns the returned string, so it is not freed here; it is null when no downloads folder is
  // known.
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads == nullptr) {
    logDebug("No access to download directory");
    return std::nullopt;
  }
  const std::string name(downloadsDirName(dir));
  auto path = getOrCreateDir(std::filesystem::path(downloads) / "ZorvApp" / name);
  if (!path)
    logDebug("No access to specific \"" + name + "\" download directory");
  return path;
}

}  // namespace zorv
