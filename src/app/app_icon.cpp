/*
 * Puts the icon of the running build into the user's icon theme, so that the desktop can show it.
 * ensureLinuxAppIcon works out the build variant from the executable's path, asks appIconTarget
 * for the destination and hands the copying to installAppIcon through runBlocking. Problems travel
 * back as lines in an AppIconReport and are logged by the coroutine.
 */
#include "app/app_icon.h"

#include <cstdlib>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/assets_dir.h"
#include "app/desktop_entry.h"
#include "app/user_files.h"
#include "runtime/logger.h"
#include "runtime/run_blocking.h"

namespace zorv {
namespace {

constexpr std::string_view kErrorPrefix = "Failed to ensure the application icon: ";

// Keeps an unset variable (none) apart from an empty one; appIconTarget decides what an empty
// value means.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

AppIconReport failed(std::string error) {
  return {.outcome = AppIconOutcome::failed,
          .errors = {std::string(kErrorPrefix) + std::move(error)}};
}

}  // namespace

std::optional<std::filesystem::path> appIconTarget(const std::optional<std::string>& dataHome,
                                                   const std::optional<std::string>& home,
                                                   const std::string& iconName) {
  // An empty XDG_DATA_HOME is not absolute either, so it also falls through to HOME.
  std::filesystem::path base;
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
  if (dataHome && std::filesystem::path(*dataHome).is_absolute())
    base = *dataHome;
  else if (home && !home->empty())
    base = std::filesystem::path(*home) / ".local/share";
  else
    return std::nullopt;
  // With HOME=/home/u, no data home and the icon name "x", this gives
  // /home/u/.local/share/icons/hicolor/scalable/apps/x.svg.
  return base / "icons/hicolor/scalable/apps" / (iconName + ".svg");
}

AppIconReport installAppIcon(const std::filesystem::path& source,
                             const std::filesystem::path& target) {
  try {
    std::string error;
    const std::optional<std::string> icon = readUserFile(source, error);
    if (!icon)
      return failed(error);
    // A target that cannot be read gives no value, which never equals the icon just read, so it
    // leads to a write and its error text is of no interest.
    std::string ignored;
    if (readUserFile(target, ignored) == icon)
      return {.outcome = AppIconOutcome::unchanged, .errors = {}};
    // Directories that already exist are no error here. The error code form lets the message name
    // the directory concerned.
    std::error_code status;
    std::filesystem::create_directories(target.parent_path(), status);
    if (status)
      return failed(target.parent_path().string() + ": " + status.message());
    if (!writeUserFileAtomically(target, *icon, error))
      return failed(error);
    return {.outcome = AppIconOutcome::written, .errors = {}};
  } catch (const std::exception& e) {
    // Allocation and path operations can still throw; turning that into a report keeps the promise
    // made to callers.
    return failed(e.what());
  }
}

Task<void> ensureLinuxAppIcon() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    logError(std::string(kErrorPrefix) + "cannot resolve the executable: " + error.message());
    co_return;
  }
  // The variant names the icon, so the source file and the installed file share one base name.
  const std::string icon = desktopEntryVariant(buildVariantForExecutable(executable.native())).icon;
  const std::optional<std::filesystem::path> target =
      appIconTarget(environment("XDG_DATA_HOME"), environment("HOME"), icon);
  if (!target) {
    logError(std::string(kErrorPrefix) + "neither XDG_DATA_HOME nor HOME is set.");
    co_return;
  }
  const std::filesystem::path source = assetsDir() / "icons" / (icon + ".svg");
  // The work is a named local and the task is assigned before co_await: g++ 12 destroys
  // temporaries inside a co_await expression twice.
  auto work = [source, target = *target] { return installAppIcon(source, target); };
  // Covers failures in starting or awaiting the work itself, which installAppIcon cannot report.
  try {
    Task<AppIconReport> task = runBlocking(std::move(work));
    const AppIconReport report = co_await std::move(task);
    for (const std::string& line : report.errors)
      logError(line);
  } catch (const std::exception& e) {
    logError(std::string(kErrorPrefix) + e.what());
  }
}

}  // namespace zorv
