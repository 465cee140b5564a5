#include "ui/navigate/dialogs.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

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
  for (const Case c : {Case{1000, 500}, Case{600, 400}, Case{400, 300}}) {
    resizeWindow(c.window, 720);
    auto* label = Gtk::make_managed<Gtk::Label>("x");
    Gtk::Dialog& dialog = openBaseDialog({label});
    pumpEvents();
    int width = 0;
    int height = 0;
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
  buttons[0]->clicked();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(hidden);
  pumpEvents();
}

}  // namespace
}  // namespace zorv::testing
