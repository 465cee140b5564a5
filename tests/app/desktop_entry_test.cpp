/*
 * Checks how the launcher entry is built, repaired and put on disk, and how the desktop database
 * is told about it. The key lines are derived from the executable's path; they go into a new entry
 * or replace the matching lines of one that exists, and the update tool runs only after a write. A
 * small shell script takes the tool's place and records its calls below the temporary folder.
 * Problems come back as texts in the report, next to an outcome that concerns the entry itself.
 */
#include "app/desktop_entry.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "app/app_config.h"
#include "runtime/glib_scheduler.h"
#include "runtime/main_loop.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::ScopedEnv;

// Fixed lines let the repair be tested on strings alone, without a home folder or a real
// executable.
const DesktopEntryKeyLines kLines{.exec = "Exec=/opt/zorvapp/zorvapp %u",
                                  .tryExec = "TryExec=/opt/zorvapp/zorvapp",
                                  .mimeType = "MimeType=x-scheme-handler/app.zorvapp.Zorvapp;"};

class DesktopEntryTest : public ::testing::Test {
 protected:
  fs::path applications() const { return dir_.path() / "home/.local/share/applications"; }

  // A stand-in for update-desktop-database that records each call.
  fs::path fakeTool(const std::string& body) {
    // The call is recorded before the body runs, so a body that fails or hangs still leaves its
    // trace. The script always has the same name, so a later call replaces the earlier one.
    const fs::path tool = dir_ / "update-tool";
    testing::writeFileBytes(
        tool, "#!/bin/sh\necho \"$1\" >> '" + (dir_ / "tool-calls").string() + "'\n" + body);
    // A freshly written file is not executable, and the script has to be started as a program.
    fs::permissions(tool, fs::perms::owner_all);
    return tool;
  }
  std::string toolCalls() const { return testing::readFileBytes(dir_ / "tool-calls"); }

  DesktopEntryReport ensure(const fs::path& executable, const fs::path& tool) {
    return ensureDesktopEntry({.home = (dir_ / "home").string(),
                               .executable = executable,
                               .updateTool = tool,
                               .toolTimeout = 2s});
  }

  testing::TempDir dir_;
};

// The variant follows from the executable's path, and each has its own file name, icon, window
// class and URL scheme. The second entry must therefore not overwrite the first.
TEST_F(DesktopEntryTest, NewEntriesForBothVariantsLiveSideBySide) {
  const fs::path tool = fakeTool("exit 0\n");
  EXPECT_EQ(ensure("/opt/zorvapp/zorvapp", tool).outcome, DesktopEntryOutcome::written);
  EXPECT_EQ(ensure("/home/me/zorvapp-dev/build/zorvapp", tool).outcome,
            DesktopEntryOutcome::written);

  EXPECT_EQ(testing::readFileBytes(applications() / "zorvapp.desktop"),
            "[Desktop Entry]\n"
            "Name=Zorvapp\n"
            "Exec=/opt/zorvapp/zorvapp %u\n"
            "TryExec=/opt/zorvapp/zorvapp\n"
            "Icon=zorvapp\n"
            "StartupWMClass=zorvapp\n"
            "Type=Application\n"
            "MimeType=x-scheme-handler/" +
                applicationId() +
                ";\n"
                "Comment=New era of notes\n"
                "Terminal=false\n"
                "Categories=Application;Utility;\n"
                "Keywords=zorvapp;text;editor;desktop;\n"
                "DBusActivatable=true\n"
                "SingleMainWindow=true\n"
                "X-GNOME-UsesNotifications=true\n"
                "X-GNOME-SingleWindow=true\n");
  const std::string dev = testing::readFileBytes(applications() / "zorvapp-dev.desktop");
  const std::string devLines[] = {"Name=Zorvapp (dev)\n",
                                  "Exec=/home/me/zorvapp-dev/build/zorvapp %u\n",
                                  "Icon=zorvapp-dev\n", "StartupWMClass=zorvapp-dev\n",
                                  "MimeType=x-scheme-handler/" + developerApplicationId() + ";\n"};
  for (const std::string& line : devLines)
    EXPECT_NE(dev.find(line), std::string::npos) << line;
  EXPECT_NE(applicationId(), developerApplicationId());
  // Mode 0644: others may read the entry, but only its owner may write it.
  const fs::perms perms = fs::status(applications() / "zorvapp.desktop").permissions();
  EXPECT_EQ(perms & fs::perms::all, fs::perms(0644));
  // Only the folder's name goes to the tool, once per write.
  EXPECT_EQ(toolCalls(), applications().string() + "\n" + applications().string() + "\n");
}

TEST_F(DesktopEntryTest, AnEntryThatIsAlreadyRightIsNeitherWrittenNorRefreshed) {
  const fs::path tool = fakeTool("exit 0\n");
  ensure("/opt/zorvapp/zorvapp", tool);
  const fs::path file = applications() / "zorvapp.desktop";
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  // Clears the record of the first write, so that any file found later must come from the second
  // run.
  fs::remove(dir_ / "tool-calls");

  EXPECT_EQ(ensure("/opt/zorvapp/zorvapp", tool).outcome, DesktopEntryOutcome::unchanged);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // an atomic write would replace the inode
  EXPECT_FALSE(fs::exists(dir_ / "tool-calls"));
}

// Lines are matched by prefix at their very start, and everything else, such as the user's own
// Name and Icon, stays as it was. In the second case both Exec lines are replaced, yet TryExec is
// inserted only once.
TEST_F(DesktopEntryTest, RepairTouchesOnlyTheOwnedLines) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"old paths replaced, the rest kept",
       "[Desktop Entry]\nName=Mine\nExec=/old/zorvapp %u\nTryExec=/old/zorvapp\n"
       "MimeType=text/plain;\nIcon=custom\n",
       "[Desktop Entry]\nName=Mine\nExec=/opt/zorvapp/zorvapp %u\nTryExec=/opt/zorvapp/zorvapp\n"
       "MimeType=x-scheme-handler/app.zorvapp.Zorvapp;\nIcon=custom\n"},
      {"missing TryExec goes after the first Exec, missing MimeType last",
       "[Desktop Entry]\nExec=a\nName=X\nExec=b\n",
       "[Desktop Entry]\nExec=/opt/zorvapp/zorvapp %u\nTryExec=/opt/zorvapp/zorvapp\nName=X\n"
       "Exec=/opt/zorvapp/zorvapp %u\nMimeType=x-scheme-handler/app.zorvapp.Zorvapp;\n"},
      {"no Exec: no TryExec inserted; no final line feed kept as is", "[Desktop Entry]\nName=X",
       "[Desktop Entry]\nName=X\nMimeType=x-scheme-handler/app.zorvapp.Zorvapp;"},
      {"prefix must start the line", "[Desktop Entry]\n Exec=x\nX-Exec=y\n",
       "[Desktop Entry]\n Exec=x\nX-Exec=y\nMimeType=x-scheme-handler/app.zorvapp.Zorvapp;\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repairDesktopEntry(c.before, kLines), c.after) << c.name;
    // Repairing a repaired text must change nothing. Otherwise each start would find a difference,
    // write the entry and run the tool again.
    EXPECT_EQ(repairDesktopEntry(c.after, kLines), c.after) << c.name << " (second pass)";
  }
}

TEST_F(DesktopEntryTest, RepairsAMovedExecutableOnDisk) {
  const fs::path file = applications() / "zorvapp.desktop";
  // This entry has no MimeType line, so the repair has to replace two lines and append a third,
  // while Name=Mine stays.
  testing::writeFileBytes(
      file, "[Desktop Entry]\nName=Mine\nExec=/old/zorvapp %u\nTryExec=/old/zorvapp\n");
  const DesktopEntryReport report = ensure("/opt/zorvapp/zorvapp", fakeTool("exit 0\n"));
  EXPECT_EQ(report.outcome, DesktopEntryOutcome::written);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(testing::readFileBytes(file),
            "[Desktop Entry]\nName=Mine\nExec=/opt/zorvapp/zorvapp %u\n"
            "TryExec=/opt/zorvapp/zorvapp\nMimeType=x-scheme-handler/" +
                applicationId() + ";\n");
  EXPECT_EQ(toolCalls(), applications().string() + "\n");
}

// The launcher must read back exactly the path, whatever characters it holds: the value is
// unescaped as a desktop entry string, then split like a shell word list, then "%%" becomes "%".
TEST_F(DesktopEntryTest, ExecQuotingRoundTripsHostilePaths) {
  // Each path tries a different layer: spaces, shell characters, quotes, backslashes, percent
  // signs that look like field codes, and letters outside ASCII.
  const std::string paths[] = {
      "/opt/zorvapp/zorvapp",           "/home/me/My Apps/zorvapp",
      "/tmp/a;rm -rf ~/x/zorvapp",      "/tmp/$(touch pwned)/`id`/zorvapp",
      "/tmp/quote\"and'single/zorvapp", "/tmp/back\\slash/zorvapp",
      "/tmp/100%u/%f zorvapp",          "/tmp/данные/zorvapp",
  };
  for (const std::string& path : paths) {
    const std::optional<DesktopEntryKeyLines> lines = desktopEntryKeyLines(path, "x.y.Z");
    ASSERT_TRUE(lines) << path;
    const std::string text = newDesktopEntry(desktopEntryVariant(BuildVariant::normal), *lines);
    GKeyFile* file = g_key_file_new();
    ASSERT_TRUE(
        g_key_file_load_from_data(file, text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr));
    // Reading through GKeyFile undoes the first layer, the escapes of a desktop entry string.
    gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    gchar* tryExec = g_key_file_get_string(file, "Desktop Entry", "TryExec", nullptr);
    gchar** argv = nullptr;
    gint argc = 0;
    ASSERT_TRUE(g_shell_parse_argv(exec, &argc, &argv, nullptr)) << exec;
    // Exactly two words: the path and %u. A space that was not quoted would split the path into
    // more.
    ASSERT_EQ(argc, 2) << exec;
    std::string first = argv[0];
    // Searching on from at + 1 skips the percent sign that was kept, so it cannot pair with the
    // next one: "%%%%" becomes "%%", not "%".
    for (std::size_t at = first.find("%%"); at != std::string::npos; at = first.find("%%", at + 1))
      first.erase(at, 1);
    EXPECT_EQ(first, path) << exec;
    EXPECT_STREQ(argv[1], "%u");
    // TryExec is a plain path and not a command line, so it needs neither shell quoting nor
    // doubled percent signs; one unescaping must give the path back.
    EXPECT_EQ(tryExec, path);
    g_strfreev(argv);
    g_free(exec);
    g_free(tryExec);
    g_key_file_free(file);
  }
  // These give no lines at all. A line break would let the rest of the path stand as a key of its
  // own, and the others are a control character, a path that is not absolute and bytes that are
  // not UTF-8.
  for (const char* bad : {"/tmp/line\nMimeType=evil/zorvapp", "/tmp/tab\there", "relative/zorvapp",
                          "/tmp/\xff\xfe/zorvapp"})
    EXPECT_FALSE(desktopEntryKeyLines(bad, "x.y.Z")) << bad;
}

TEST_F(DesktopEntryTest, FailuresAreReportedNeverThrownAndNothingIsWrittenWithoutHome) {
  const fs::path tool = fakeTool("exit 0\n");
  const DesktopEntryReport noHome = ensureDesktopEntry(
      {.home = std::nullopt, .executable = "/opt/zorvapp/zorvapp", .updateTool = tool});
  // A missing home has its own outcome, apart from a write that was tried and failed.
  EXPECT_EQ(noHome.outcome, DesktopEntryOutcome::noHome);
  EXPECT_EQ(noHome.errors, std::vector<std::string>{"HOME environment variable is null."});

  // The applications folder is a file: creating the entry fails.
  testing::writeFileBytes(dir_ / "home/.local/share/applications", "not a folder");
  const DesktopEntryReport blocked = ensure("/opt/zorvapp/zorvapp", tool);
  EXPECT_EQ(blocked.outcome, DesktopEntryOutcome::failed);
  ASSERT_EQ(blocked.errors.size(), 1u);
  // Searching backwards from position 0 can match only there, so this tests for a prefix; the rest
  // of the text depends on the system.
  EXPECT_EQ(blocked.errors[0].rfind("Failed to ensure .desktop file: ", 0), 0u);

  const DesktopEntryReport unsafe = ensure("/tmp/a\nb", tool);
  EXPECT_EQ(unsafe.outcome, DesktopEntryOutcome::failed);
  // Covers all three attempts: with no entry written, the tool has nothing to refresh.
  EXPECT_FALSE(fs::exists(dir_ / "tool-calls"));
}

TEST_F(DesktopEntryTest, DatabaseToolProblemsAreOnlyReported) {
  // The entry is already in place when the tool fails, so the outcome stays "written". The exit
  // code and the tool's error output, with its line feed, end up in the message.
  const DesktopEntryReport failing =
      ensure("/opt/zorvapp/zorvapp", fakeTool("echo 'bad folder' >&2\nexit 3\n"));
  EXPECT_EQ(failing.outcome, DesktopEntryOutcome::written);
  EXPECT_EQ(failing.errors,
            std::vector<std::string>{"update-desktop-database failed (exit 3): bad folder\n"});

  // Without this the entry would be found unchanged and the tool would not be run at all.
  fs::remove_all(applications());
  const auto start = std::chrono::steady_clock::now();
  // exec makes the shell become the sleep, so there is a single process to wait for. The limit is
  // 300 ms; the 5 s bound below leaves room for a slow machine yet is far from the 30 s of the
  // sleep.
  const DesktopEntryReport hanging = ensureDesktopEntry({.home = (dir_ / "home").string(),
                                                         .executable = "/opt/zorvapp/zorvapp",
                                                         .updateTool = fakeTool("exec sleep 30\n"),
                                                         .toolTimeout = 300ms});
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(hanging.outcome, DesktopEntryOutcome::written);
  EXPECT_EQ(hanging.errors.size(), 1u);

  fs::remove_all(applications());
  // A tool that is not installed is no error, unlike one that runs and fails.
  const DesktopEntryReport missing = ensure("/opt/zorvapp/zorvapp", dir_ / "no-such-tool");
  EXPECT_EQ(missing.outcome, DesktopEntryOutcome::written);
  EXPECT_TRUE(missing.errors.empty());
  EXPECT_TRUE(fs::exists(applications() / "zorvapp.desktop"));
}

TEST_F(DesktopEntryTest, StartUpStepUsesHomeAndTheRunningExecutable) {
  const fs::path home = dir_ / "home";
  {
    ScopedEnv env("HOME", home.c_str());
    blockOn(ensureLinuxDesktopFile());
  }
  // The binary's own path decides which of the two file names to expect, so the test holds in
  // either kind of build folder.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string name = buildVariantForExecutable(self.native()) == BuildVariant::developer
                               ? "zorvapp-dev.desktop"
                               : "zorvapp.desktop";
  const std::string text = testing::readFileBytes(applications() / name);
  EXPECT_NE(text.find("TryExec=" + self.string() + "\n"), std::string::npos) << text;

  // With no home there is nowhere to write, and start-up must still go on.
  ScopedEnv env("HOME", nullptr);
  blockOn(ensureLinuxDesktopFile());  // only logs
}

}  // namespace
}  // namespace zorv
