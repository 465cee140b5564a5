/*
 * Opens the app's dialogs over the test window and checks their width, how they close and the size
 * of their text. Each test reaches the buttons and labels through the dialog's content area and
 * acts on them as a user would. Closing is observed through the hide signal, and events are pumped
 * after each step that finishes in the main loop.
 */
#include "ui/navigate/dialogs.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>

#include "ui/frame/theme.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {
namespace {

using DialogsTest = GuiTest;

TEST_F(DialogsTest, BaseDialogWidthFollowsTheWindow) {
  struct Case {
    int window;
    int width;
  };
  // The dialog's share grows as the window narrows: 500 of 1000 is a half, 400 of 600 two thirds,
  // 300 of 400 three quarters.
  for (const Case c : {Case{1000, 500}, Case{600, 400}, Case{400, 300}}) {
    resizeWindow(c.window, 720);
    auto* label = Gtk::make_managed<Gtk::Label>("x");
    Gtk::Dialog& dialog = openBaseDialog({label});
    pumpEvents();
    int width = 0;
    int height = 0;
    // This reads the width the dialog asks for, not the one it was allocated, so the result does
    // not depend on the layout.
    dialog.get_size_request(width, height);
    EXPECT_EQ(width, c.width) << c.window;
    EXPECT_TRUE(dialog.get_modal());
    dialog.response(Gtk::RESPONSE_CLOSE);
    pumpEvents();
  }
}

TEST_F(DialogsTest, InfoDialogClosesWithItsCloseButtonOrEscape) {
  Gtk::Dialog& dialog = openInfoDialog({}, "Body", "Title");
  pumpEvents();
  auto buttons = findAll<Gtk::Button>(*dialog.get_content_area());
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->get_label(), "Close");
  bool hidden = false;
  // Connected before the click, since the dialog hides during it and the signal would be missed
  // afterwards.
  dialog.signal_hide().connect([&] { hidden = true; });
  buttons[0]->clicked();
  EXPECT_TRUE(hidden);
  pumpEvents();

  Gtk::Dialog& second = openInfoDialog({}, "Body", "Title");
  pumpEvents();
  bool escaped = false;
  second.signal_hide().connect([&] { escaped = true; });
  pressEscape(second);
  // The close request is delivered from the loop.
  pumpEvents();
  EXPECT_TRUE(escaped);
  pumpEvents();
}

TEST_F(DialogsTest, AcceptDialogRunsTheActionOnceAndCloses) {
  int runs = 0;
  Gtk::Dialog& dialog =
      actionAcceptDialog([&] { ++runs; }, "drop.deleteFromFlowAcceptDialog", "user-trash-symbolic");
  pumpEvents();
  auto buttons = findAll<Gtk::Button>(*dialog.get_content_area());
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_TRUE(buttons[0]->get_style_context()->has_class("destructive-action"));
  bool hidden = false;
  dialog.signal_hide().connect([&] { hidden = true; });
  // Both the action and the hiding happen within the click, so they are checked before events are
  // pumped.
  buttons[0]->clicked();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(hidden);
  pumpEvents();
}

// The size of the font the widget lays its text out with.
double fontPixels(Gtk::Widget& widget) {
  const Pango::FontDescription font = widget.get_pango_context()->get_font_description();
  const double size = static_cast<double>(font.get_size()) / PANGO_SCALE;
  // An absolute size is already in pixels; otherwise it is in points, 72 to the inch. At 96 dpi,
  // 16.5 points give 16.5 * 96 / 72 = 22 pixels.
  if (font.get_size_is_absolute())
    return size;
  // GDK returns -1 when no resolution is set; 96 then stands in.
  const double dpi = widget.get_screen()->get_resolution();
  return size * (dpi > 0 ? dpi : 96) / 72;
}

TEST_F(DialogsTest, DialogsAndPopoversUseTheAppsTextSize) {
  Theme theme;
  theme.apply(false);
  // The widest band's size, well above GTK's default.
  ASSERT_TRUE(theme.setWindowWidth(1200));
  const double size = theme.textSizes().size;
  ASSERT_EQ(size, 22);
  Gtk::Dialog& dialog = openInfoDialog({}, "Body", "Title");
  pumpEvents();
  const auto labels = findAll<Gtk::Label>(*dialog.get_content_area());
  ASSERT_EQ(labels.size(), 3u);  // title, body, the close button's
  // The title is an eighth larger than the body: 22 * 1.125 = 24.75 pixels.
  EXPECT_NEAR(fontPixels(*labels[0]), size * 1.125, 0.1);
  EXPECT_NEAR(fontPixels(*labels[1]), size, 0.1);
  EXPECT_NEAR(fontPixels(*labels[2]), size, 0.1);
  dialog.response(Gtk::RESPONSE_CLOSE);
  pumpEvents();

  // A popover has its own window and does not sit in the dialog, so its text size is checked
  // separately.
  Gtk::Popover popover(*shell_);
  Gtk::Label text("menu entry");
  popover.add(text);
  popover.show_all();
  pumpEvents();
  EXPECT_NEAR(fontPixels(text), size, 0.1);
}

}  // namespace
}  // namespace zorv::testing
