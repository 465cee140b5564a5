/*
 * Tests the developer screen by placing it alone in the window and capturing the log in a local
 * vector. It looks for the sample cards by widget name, toggles the first checkbox and reads the
 * last line logged.
 */
#include "ui/screens/settings/test_screen.h"

#include <gtkmm/checkbutton.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/logger.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {
namespace {

using TestScreenTest = GuiTest;

// The developer screen shows the two sample entries and writes every reported body as a line.
TEST_F(TestScreenTest, ShowsTheSampleEntriesAndLogsEveryChange) {
  std::vector<std::string> lines;
  const LogSink previous =
      setLogSink([&lines](LogLevel, std::string_view line) { lines.emplace_back(line); });
  auto* screen = Gtk::make_managed<TestScreen>();
  // The window holds a single child, so the old one must go first.
  window_->remove();
  window_->add(*screen);
  screen->show_all();
  pumpEvents();
  std::vector<std::string> names;
  for (Gtk::Widget* widget : findAll<Gtk::Widget>(*screen))
    names.push_back(widget->get_name());
  EXPECT_NE(std::find(names.begin(), names.end(), "sample-1"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "sample-2"), names.end());

  const auto boxes = findAll<Gtk::CheckButton>(*screen);
  ASSERT_FALSE(boxes.empty());
  lines.clear();
  boxes.front()->set_active(!boxes.front()->get_active());
  pumpEvents();
  // Restored before the assertions, which may return early and leave the sink writing to a
  // destroyed vector.
  setLogSink(previous);
  ASSERT_FALSE(lines.empty());
  // rfind from position 0 is a prefix test: the line must start with the settings.
  EXPECT_EQ(lines.back().rfind("[{\"check\":true", 0), 0u) << lines.back();
}

}  // namespace
}  // namespace zorv::testing
