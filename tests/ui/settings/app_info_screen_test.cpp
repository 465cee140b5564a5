/*
 * Checks that the info screen reports the window's size and keeps up with resizing, and that
 * building each of three screens writes one log line. The build test swaps in its own log sink and
 * needs the scheduler and both cubits in place before it constructs the screens.
 */
#include "ui/screens/info/app_info_screen.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/logger.h"
#include "runtime/manual_scheduler.h"
#include "runtime/service_registry.h"
#include "storage/areas_cubit.h"
#include "storage/grouped_areas_cubit.h"
#include "ui/screens/settings/grouped_areas_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/settings/settings_test_support.h"
#include "ui/support/gui_fixture.h"

namespace zorv::testing {
namespace {

using AppInfoScreenTest = GuiTest;

TEST_F(AppInfoScreenTest, ShowsTheWindowSizeAndFollowsResizing) {
  AppInfoScreen screen;
  const auto texts = labelTexts(screen);
  const std::string size = "Screen size " + std::to_string(window_->get_width()) + "x" +
                           std::to_string(window_->get_height());
  // Pins the starting size, so that the later 800x600 is a real change.
  EXPECT_EQ(size, "Screen size 1200x720");
  EXPECT_NE(std::find(texts.begin(), texts.end(), size), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Info"), texts.end());

  resizeWindow(800, 600);
  const auto resized = labelTexts(screen);
  EXPECT_NE(std::find(resized.begin(), resized.end(), "Screen size 800x600"), resized.end());
}

using ScreenBuildTest = GuiTest;

TEST_F(ScreenBuildTest, EachScreenLogsItsBuild) {
  std::vector<std::string> lines;
  // The sink captures `lines` by reference, so the previous one has to be put back before this
  // test returns.
  const LogSink previous =
      setLogSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  ManualScheduler scheduler;
  ScopedScheduler scoped(scheduler);
  services().registerSingleton(std::make_shared<AreasCubit>(*appBox_));
  services().registerSingleton(std::make_shared<GroupedAreasCubit>(*appBox_));
  {
    // The screens live only in this block and are gone before the sink is restored, so anything
    // logged by their destruction is collected too.
    SettingsScreen settings;
    GroupedAreasScreen groups;
    AppInfoScreen info;
  }
  setLogSink(previous);
  for (const char* screen : {"SettingsScreen", "GroupedAreasScreen", "AppInfoScreen"}) {
    const std::string line = std::string("---------- build ") + screen + " ----------";
    // Exactly one: a second build of the same screen fails as much as none.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << screen;
  }
}

}  // namespace
}  // namespace zorv::testing
