/*
 * Checks where the application icon belongs and when it gets written there. The path rule is
 * tested as a table of plain values, while installing runs on real files below a temporary folder
 * laid out like a data home. Reports carry both an outcome and error texts, and the tests look at
 * the disk as well, so that an outcome cannot claim more than was done. The last test goes through
 * the start-up step itself, steered only by environment variables.
 */
#include "app/app_icon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "app/assets_dir.h"
#include "app/desktop_entry.h"
#include "runtime/main_loop.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnv;

// An empty or relative data home counts as unset, so the path falls back to .local/share below
// home. When home is missing or empty too, there is no target: "relative" with no home gives
// nothing.
TEST(AppIconTarget, PrefersAnAbsoluteDataHomeOverHome) {
  const std::string apps = "/icons/hicolor/scalable/apps/";
  struct Case {
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::optional<fs::path> target;
  };
  const Case cases[] = {
      {"/data", "/home/me", "/data" + apps + "zorvapp.svg"},
      {std::nullopt, "/home/me", "/home/me/.local/share" + apps + "zorvapp.svg"},
      {"", "/home/me", "/home/me/.local/share" + apps + "zorvapp.svg"},
      {"relative/data", "/home/me", "/home/me/.local/share" + apps + "zorvapp.svg"},
      {"/data", std::nullopt, "/data" + apps + "zorvapp.svg"},
      {std::nullopt, "", std::nullopt},
      {"relative", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(appIconTarget(c.dataHome, c.home, "zorvapp"), c.target)
        << c.dataHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
}

class AppIconTest : public ::testing::Test {
 protected:
  fs::path source() const { return dir_ / "icon.svg"; }
  fs::path target() const { return dir_ / "data/icons/hicolor/scalable/apps/zorvapp.svg"; }

  testing::TempDir dir_;
};

TEST_F(AppIconTest, CopiesOnlyWhenMissingOrDifferent) {
  testing::writeFileBytes(source(), "<svg>drop</svg>");

  AppIconReport report = installAppIcon(source(), target());
  EXPECT_EQ(report.outcome, AppIconOutcome::written);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(testing::readFileBytes(target()), "<svg>drop</svg>");
  // The mask leaves out the file type, so the rest must be exactly 0644.
  EXPECT_EQ(fs::status(target()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  // An identical icon is left alone: the file keeps its identity.
  const auto inode = [](const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
  };
  // The bytes would be equal after a needless rewrite too, so the file's identity is compared as
  // well.
  const auto before = inode(target());
  EXPECT_EQ(installAppIcon(source(), target()).outcome, AppIconOutcome::unchanged);
  EXPECT_EQ(inode(target()), before);

  testing::writeFileBytes(target(), "<svg>an older drop</svg>");
  EXPECT_EQ(installAppIcon(source(), target()).outcome, AppIconOutcome::written);
  EXPECT_EQ(testing::readFileBytes(target()), "<svg>drop</svg>");
  // Nothing is left beside the icon from the atomic write.
  EXPECT_EQ(std::distance(fs::directory_iterator(target().parent_path()), {}), 1);
}

TEST_F(AppIconTest, FailuresAreReportedAndChangeNothing) {
  const AppIconReport missing = installAppIcon(dir_ / "no-such.svg", target());
  EXPECT_EQ(missing.outcome, AppIconOutcome::failed);
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("Failed to ensure the application icon: "), std::string::npos);
  // A missing source must fail before any target folder is made.
  EXPECT_FALSE(fs::exists(dir_ / "data"));

  // A file where the theme's folder should be.
  testing::writeFileBytes(source(), "<svg/>");
  // The helper makes the missing parent folders; only hicolor itself is a plain file, which stops
  // the icon's own folders from being created below it.
  testing::writeFileBytes(dir_ / "data/icons/hicolor", "not a folder");
  const AppIconReport blocked = installAppIcon(source(), target());
  EXPECT_EQ(blocked.outcome, AppIconOutcome::failed);
  EXPECT_EQ(blocked.errors.size(), 1u);
  EXPECT_EQ(testing::readFileBytes(dir_ / "data/icons/hicolor"), "not a folder");
}

TEST_F(AppIconTest, InstallsTheRunningBuildsIconFromTheAssets) {
  // The expected name depends on where the running test binary lives, just as it does for the
  // application.
  const std::string icon =
      desktopEntryVariant(buildVariantForExecutable(fs::read_symlink("/proc/self/exe").native()))
          .icon;
  {
    ScopedEnv dataHome("XDG_DATA_HOME", (dir_ / "data").c_str());
    blockOn(ensureLinuxAppIcon());
  }
  const fs::path installed = dir_ / "data/icons/hicolor/scalable/apps" / (icon + ".svg");
  const std::string text = testing::readFileBytes(installed);
  // Two empty files would also compare equal, so real icon text is looked for first.
  EXPECT_NE(text.find("<svg"), std::string::npos);
  EXPECT_EQ(text, testing::readFileBytes(assetsDir() / "icons" / (icon + ".svg")));

  // With neither variable there is no target, and the step must still finish.
  ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  blockOn(ensureLinuxAppIcon());  // only logs
}

}  // namespace
}  // namespace zorv
