#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/task.h"

namespace zorv {

// Where the user's icon theme keeps the scalable icon `iconName`: under $XDG_DATA_HOME when it
// is an absolute path, else under HOME/.local/share. None when neither is usable.
std::optional<std::filesystem::path> appIconTarget(const std::optional<std::string>& dataHome,
                                                   const std::optional<std::string>& home,
                                                   const std::string& iconName);

enum class AppIconOutcome { unchanged, written, failed };

struct AppIconReport {
  AppIconOutcome outcome = AppIconOutcome::failed;
  // Lines meant for standard error.
  std::vector<std::string> errors{};
};

// Copies the icon file `source` to `target` when the target is missing or differs, replacing it
// atomically; never throws.
AppIconReport installAppIcon(const std::filesystem::path& source,
                             const std::filesystem::path& target);

// Installs the running build's icon from the assets into the user's icon theme off the loop and
// logs what went wrong. Never fails: start-up goes on in every case.
Task<void> ensureLinuxAppIcon();

}  // namespace zorv
