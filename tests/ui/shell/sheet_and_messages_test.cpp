/*
 * Exercises the bottom sheet and the brief messages that the shell shows. The sheet is closed in
 * turn by its own content, by Escape, by a press on the dimmed page and by another sheet, with the
 * close callback counted along the way. Tests call the free functions and AppMessenger and read
 * the outcome from shell_, which works because the fixture has made that shell part of the current
 * UI context. Message timing runs on a manual clock.
 */
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <chrono>

#include "runtime/manual_scheduler.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/pointer_press.h"

namespace zorv::testing {
namespace {

using SheetTest = GuiTest;

TEST_F(SheetTest, OpensClosesOnceAndDestroysItsContent) {
  int closed = 0;
  bool destroyed = false;
  auto* content = Gtk::make_managed<Gtk::Button>("inside");
  content->add_destroy_notify_callback(&destroyed, [](void* flag) {
    *static_cast<bool*>(flag) = true;
    return static_cast<void*>(nullptr);
  });
  // Closing from a handler of the sheet's own content is the usual case.
  content->signal_clicked().connect([] { closeBottomSheet(); });
  openBottomSheet(content, [&] { ++closed; });
  pumpEvents();
  EXPECT_TRUE(shell_->sheetOpen());
  EXPECT_TRUE(content->is_visible());
  // clicked() runs the handler before it returns, so the sheet counts as closed and the callback
  // has run without a turn of the loop.
  content->clicked();
  EXPECT_FALSE(shell_->sheetOpen());
  EXPECT_EQ(closed, 1);
  // With no sheet open this does nothing, and the callback is not run a second time.
  closeBottomSheet();
  EXPECT_EQ(closed, 1);
  pumpEvents();
  EXPECT_TRUE(destroyed);
}

TEST_F(SheetTest, EscapeClosesTheSheetAndTallContentIsCapped) {
  auto* tall = Gtk::make_managed<Gtk::Label>();
  // Far taller than the 720 pixel window, so the height cap has to act; -1 leaves the width to the
  // label.
  tall->set_size_request(-1, 2000);
  openBottomSheet(tall);
  pumpEvents();
  // A label cannot scroll by itself, so a viewport stands between it and the scrolled window,
  // hence two steps up.
  auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(tall->get_parent()->get_parent());
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(scroller->get_max_content_height(), 504);  // 70 % of 720
  EXPECT_LE(scroller->get_allocated_height(), 504);
  GdkEventKey event{};
  event.type = GDK_KEY_PRESS;
  event.keyval = GDK_KEY_Escape;
  EXPECT_TRUE(shell_->handleKey(&event));
  EXPECT_FALSE(shell_->sheetOpen());
  // Without a sheet Escape is left unhandled.
  EXPECT_FALSE(shell_->handleKey(&event));
}

TEST_F(SheetTest, APressOnTheDimmedPageClosesTheSheetAndOneOnTheSheetDoesNot) {
  auto* text = Gtk::make_managed<Gtk::Label>("text");
  openBottomSheet(text);
  pumpEvents();
  // Climbs from the content to the nearest widget with the style class and gives null past the
  // toplevel, which is why both results are asserted before use.
  const auto ancestor = [text](const char* styleClass) {
    Gtk::Widget* at = text;
    while (at != nullptr && !at->get_style_context()->has_class(styleClass))
      at = at->get_parent();
    return at;
  };
  Gtk::Widget* sheet = ancestor("bottom-sheet");
  Gtk::Widget* scrim = ancestor("sheet-scrim");
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(scrim, nullptr);
  // The sheet's blank padding and its content are part of it.
  for (Gtk::Widget* onSheet : {sheet, static_cast<Gtk::Widget*>(text)}) {
    pressOn(*onSheet, GDK_BUTTON_PRIMARY, std::chrono::milliseconds(0));
    EXPECT_TRUE(shell_->sheetOpen());
  }
  // The middle of the window, above the short sheet.
  pressOn(*scrim, GDK_BUTTON_PRIMARY, std::chrono::milliseconds(0));
  EXPECT_FALSE(shell_->sheetOpen());
  pumpEvents();
}

TEST_F(SheetTest, OpeningASecondSheetClosesTheFirst) {
  int firstClosed = 0;
  openBottomSheet(Gtk::make_managed<Gtk::Label>("one"), [&] { ++firstClosed; });
  openBottomSheet(Gtk::make_managed<Gtk::Label>("two"));
  // The first sheet's callback has already run when the second call returns.
  EXPECT_EQ(firstClosed, 1);
  EXPECT_TRUE(shell_->sheetOpen());
  closeBottomSheet();
  pumpEvents();
}

TEST_F(SheetTest, MessagesShowForTwoSecondsAndANewOneRestartsTheTime) {
  // Declared before the scope that installs it, so it is still there when the scope ends.
  ManualScheduler scheduler;
  ScopedScheduler scope(scheduler);
  AppMessenger::pushKey("app.ux.closeLabel");
  EXPECT_EQ(shell_->messageText(), "Close");
  scheduler.advance(std::chrono::milliseconds(1500));
  // The first message would end at 2000 ms. This one starts at 1500 ms and runs to 3500 ms, so it
  // must still show at 2500 ms and be gone at 3500 ms.
  AppMessenger::pushText("Empty id");
  scheduler.advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(shell_->messageText(), "Empty id");
  scheduler.advance(std::chrono::milliseconds(1000));
  EXPECT_FALSE(shell_->messageShown());
  // With true as second argument the text is taken as a translation key.
  AppMessenger::pushText("app.ux.back", true);
  EXPECT_EQ(shell_->messageText(), "Back");
}

}  // namespace
}  // namespace zorv::testing
