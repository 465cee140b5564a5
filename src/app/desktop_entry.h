#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/task.h"

namespace zorv {

enum class BuildVariant { normal, developer };

// The developer build runs from a path containing "zorvapp-dev".
BuildVariant buildVariantForExecutable(std::string_view executablePath);

struct DesktopEntryVariant {
  std::string fileName{};
  std::string name{};
  std::string icon{};
  std::string windowClass{};
  std::string scheme{};
};

DesktopEntryVariant desktopEntryVariant(BuildVariant variant);

// The three lines the application owns in its entry.
struct DesktopEntryKeyLines {
  std::string exec{};
  std::string tryExec{};
  std::string mimeType{};
};

// None when the path cannot be written into an entry safely (control characters).
std::optional<DesktopEntryKeyLines> desktopEntryKeyLines(const std::filesystem::path& executable,
                                                         const std::string& scheme);

// The whole text of a freshly created entry.
std::string newDesktopEntry(const DesktopEntryVariant& variant, const DesktopEntryKeyLines& lines);

// Rewrites the owned lines of an existing entry, leaving every other line as it was.
std::string repairDesktopEntry(std::string_view text, const DesktopEntryKeyLines& lines);

struct DesktopEntrySetup {
  std::optional<std::string> home{};
  std::filesystem::path executable{};
  std::filesystem::path updateTool{"/usr/bin/update-desktop-database"};
  std::chrono::milliseconds toolTimeout{10'000};
};

enum class DesktopEntryOutcome { noHome, unchanged, written, failed };

struct DesktopEntryReport {
  DesktopEntryOutcome outcome = DesktopEntryOutcome::failed;
  // Lines meant for standard error.
  std::vector<std::string> errors{};
};

// Creates or repairs the entry and refreshes the desktop database; never throws.
DesktopEntryReport ensureDesktopEntry(const DesktopEntrySetup& setup);

// Runs ensureDesktopEntry for the running executable off the loop and logs what went wrong.
// Never fails: start-up goes on in every case.
Task<void> ensureLinuxDesktopFile();

}  // namespace zorv
