/*
 * Keeps the user's desktop entry in step with the running executable, so that the launcher and the
 * link scheme start this binary. The executable's path selects the variant, whose scheme goes into
 * the owned lines; these end up either in a new entry or in a repair of the existing text. The
 * desktop database is refreshed only after the entry was written. Failures travel as a report
 * instead of exceptions, and the coroutine at the end hands the blocking work over and logs the
 * report's lines.
 */
#include "app/desktop_entry.h"

#include <glib.h>

#include <exception>
#include <system_error>
#include <utility>

#include "app/app_config.h"
#include "app/run_program.h"
#include "app/user_files.h"
#include "runtime/logger.h"
#include "runtime/run_blocking.h"

namespace zorv {
namespace {

constexpr std::string_view kDeveloperMarker = "zorvapp-dev";
// Begins with a slash because it is appended to the home folder as plain text; joined as a path,
// an absolute right side would replace the home folder.
constexpr std::string_view kApplicationsFolder = "/.local/share/applications";
// Characters that force an Exec argument into double quotes.
constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";

bool startsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// Values of a desktop entry unescape "\\" first, so every backslash is doubled.
std::string escapeValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

// One Exec argument that the launcher reads back as exactly `path`: quoted when it holds a
// reserved character, and "%" doubled so it is never taken for a field code.
std::string execArgument(std::string_view path) {
  const bool quote = path.find_first_of(kReservedInExec) != std::string_view::npos;
  std::string out;
  if (quote)
    out += '"';
  for (char c : path) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
      out += '\\';
    out += c;
    // Doubled with or without quotes, since the percent sign is not among the reserved characters:
    // /opt/50% becomes /opt/50%%.
    if (c == '%')
      out += '%';
  }
  if (quote)
    out += '"';
  // The second pass covers the backslashes that the quoting just added: /opt/a$b first becomes
  // "/opt/a\$b" and then "/opt/a\\$b", which the launcher undoes in reverse order.
  return escapeValue(out);
}

// Loses nothing: a final line feed yields a last empty piece and an empty text yields one empty
// piece, so joining the pieces with line feeds gives back the same text. The views point into
// `text`, which must outlive them.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

DesktopEntryReport failed(std::string error) {
  return {.outcome = DesktopEntryOutcome::failed,
          .errors = {"Failed to ensure .desktop file: " + std::move(error)}};
}

// Runs when the entry is already on disk, so a problem here only adds lines to the report and
// leaves its outcome as it was. A missing tool is passed over silently.
void refreshDesktopDatabase(const DesktopEntrySetup& setup, const std::string& folder,
                            DesktopEntryReport& report) {
  std::error_code ignored;
  if (!std::filesystem::exists(setup.updateTool, ignored))
    return;
  const std::optional<ProgramResult> result =
      runProgram({setup.updateTool.string(), folder}, setup.toolTimeout);
  if (!result) {
    report.errors.push_back("update-desktop-database could not run or timed out");
    return;
  }
  if (result->exitCode != 0)
    report.errors.push_back("update-desktop-database failed (exit " +
                            std::to_string(result->exitCode) + "): " + result->errorOutput);
}

}  // namespace

// The search covers the whole path, so a parent folder with the marker in its name is enough to
// select the developer variant.
BuildVariant buildVariantForExecutable(std::string_view executablePath) {
  return executablePath.find(kDeveloperMarker) != std::string_view::npos ? BuildVariant::developer
                                                                         : BuildVariant::normal;
}

DesktopEntryVariant desktopEntryVariant(BuildVariant variant) {
  if (variant == BuildVariant::developer)
    return {.fileName = "zorvapp-dev.desktop",
            .name = "Zorvapp (dev)",
            .icon = "zorvapp-dev",
            .windowClass = "zorvapp-dev",
            .scheme = developerApplicationId()};
  return {.fileName = "zorvapp.desktop",
          .name = "Zorvapp",
          .icon = "zorvapp",
          .windowClass = "zorvapp",
          .scheme = applicationId()};
}

std::optional<DesktopEntryKeyLines> desktopEntryKeyLines(const std::filesystem::path& executable,
                                                         const std::string& scheme) {
  const std::string& path = executable.native();
  // A line feed or other control character would end the line or smuggle in another key; the
  // file must also stay UTF-8.
  if (!executable.is_absolute() ||
      !g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr))
    return std::nullopt;
  // Taken as unsigned because, where char is signed, the bytes of multi-byte UTF-8 characters
  // would be negative and fall under 0x20.
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f)
      return std::nullopt;
  // The launcher replaces %u with the link being opened, so it stays outside execArgument, which
  // would double its percent sign. TryExec names a file and is not parsed as a command line, hence
  // no quoting there.
  return DesktopEntryKeyLines{.exec = "Exec=" + execArgument(path) + " %u",
                              .tryExec = "TryExec=" + escapeValue(path),
                              .mimeType = "MimeType=x-scheme-handler/" + scheme + ";"};
}

// The group header has to come first, since keys belong to the group above them. The last line
// ends with a line feed too, which gives repairDesktopEntry the empty final piece it looks for.
std::string newDesktopEntry(const DesktopEntryVariant& variant, const DesktopEntryKeyLines& lines) {
  std::string text;
  for (const std::string& line : {
           std::string("[Desktop Entry]"),
           "Name=" + variant.name,
           lines.exec,
           lines.tryExec,
           "Icon=" + variant.icon,
           "StartupWMClass=" + variant.windowClass,
           std::string("Type=Application"),
           lines.mimeType,
           std::string("Comment=New era of notes"),
           std::string("Terminal=false"),
           std::string("Categories=Application;Utility;"),
           std::string("Keywords=zorvapp;text;editor;desktop;"),
           std::string("DBusActivatable=true"),
           std::string("SingleMainWindow=true"),
           std::string("X-GNOME-UsesNotifications=true"),
           std::string("X-GNOME-SingleWindow=true"),
       })
    text.append(line).push_back('\n');
  return text;
}

// Replaces owned lines where they stand, then adds a missing TryExec or MimeType. Run over its own
// result it changes nothing, which lets the caller recognise an entry that needs no write. For the
// pieces "[Desktop Entry]", "Exec=old" and "", TryExec is inserted at index 2 and MimeType before
// the empty piece.
std::string repairDesktopEntry(std::string_view text, const DesktopEntryKeyLines& lines) {
  std::vector<std::string> out;
  bool hasTryExec = false;
  bool hasMimeType = false;
  std::optional<std::size_t> firstExec;
  for (std::string_view line : splitLines(text)) {
    if (startsWith(line, "Exec=")) {
      // Taken before the push, so it is the index this line is about to get in `out`.
      if (!firstExec)
        firstExec = out.size();
      out.push_back(lines.exec);
    } else if (startsWith(line, "TryExec=")) {
      hasTryExec = true;
      out.push_back(lines.tryExec);
    } else if (startsWith(line, "MimeType=")) {
      hasMimeType = true;
      out.push_back(lines.mimeType);
    } else {
      out.emplace_back(line);
    }
  }
  // The recorded index still holds because nothing has been inserted into `out` yet. Without an
  // Exec line to stand beside, TryExec is left out.
  if (!hasTryExec && firstExec)
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(*firstExec + 1), lines.tryExec);
  if (!hasMimeType) {
    // Keep the final line feed: the scheme line goes before the empty piece it leaves.
    const bool endsWithFeed = out.size() > 1 && out.back().empty();
    out.insert(endsWithFeed ? out.end() - 1 : out.end(), lines.mimeType);
  }
  std::string joined;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0)
      joined.push_back('\n');
    joined.append(out[i]);
  }
  return joined;
}

DesktopEntryReport ensureDesktopEntry(const DesktopEntrySetup& setup) {
  if (!setup.home || setup.home->empty())
    return {.outcome = DesktopEntryOutcome::noHome,
            .errors = {"HOME environment variable is null."}};
  try {
    const DesktopEntryVariant variant =
        desktopEntryVariant(buildVariantForExecutable(setup.executable.native()));
    const std::optional<DesktopEntryKeyLines> lines =
        desktopEntryKeyLines(setup.executable, variant.scheme);
    if (!lines)
      return failed("the executable path cannot be written into an entry");
    const std::string folder = *setup.home + std::string(kApplicationsFolder);
    const std::filesystem::path file = std::filesystem::path(folder) / variant.fileName;

    std::string error;
    std::error_code status;
    if (std::filesystem::exists(file, status)) {
      const std::optional<std::string> text = readUserFile(file, error);
      if (!text)
        return failed(error);
      const std::string repaired = repairDesktopEntry(*text, *lines);
      if (repaired == *text)
        return {.outcome = DesktopEntryOutcome::unchanged, .errors = {}};
      if (!writeUserFileAtomically(file, repaired, error))
        return failed(error);
    } else {
      // exists() gives false for an error as well as for an absent file, but only an error sets
      // `status`; nothing may be created in that case.
      if (status)
        return failed(status.message());
      std::filesystem::create_directories(folder, status);
      if (status)
        return failed(folder + ": " + status.message());
      if (!writeUserFileAtomically(file, newDesktopEntry(variant, *lines), error))
        return failed(error);
    }
    DesktopEntryReport report{.outcome = DesktopEntryOutcome::written, .errors = {}};
    refreshDesktopDatabase(setup, folder, report);
    return report;
  } catch (const std::exception& e) {
    return failed(e.what());
  }
}

Task<void> ensureLinuxDesktopFile() {
  DesktopEntrySetup setup;
  if (const char* home = std::getenv("HOME"))
    setup.home = home;
  std::error_code error;
  setup.executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a home folder the work goes on even if the link could not be read, because
  // ensureDesktopEntry checks the home folder first and reports that instead.
  if (error && setup.home) {
    logError("Failed to ensure .desktop file: cannot resolve the executable: " + error.message());
    co_return;
  }
  // The work is a named local and the task is assigned before co_await: g++ 12 destroys
  // temporaries inside a co_await expression twice.
  auto work = [setup] { return ensureDesktopEntry(setup); };
  try {
    Task<DesktopEntryReport> task = runBlocking(std::move(work));
    const DesktopEntryReport report = co_await std::move(task);
    for (const std::string& line : report.errors)
      logError(line);
  } catch (const std::exception& e) {
    logError(std::string("Failed to ensure .desktop file: ") + e.what());
  }
}

}  // namespace zorv
