/*
 * Checks how a MaxWidthContainer shares the window's width between its main widget and an optional
 * side widget, to the pixel and while settings change under it. Each test puts the container up
 * with show(), sizes the window and reads the allocations. A setting toggled while the container
 * is shown takes effect in the layout only after pumpEvents(), so that call stands before the next
 * reading.
 */
#include "ui/frame/max_width_container.h"

#include <gtkmm/label.h>

#include "ui/support/gui_fixture.h"

namespace zorv::testing {
namespace {

class MaxWidthContainerTest : public GuiTest {
 protected:
  MaxWidthContainer& show(bool withSide) {
    auto* main = Gtk::make_managed<Gtk::Label>("main");
    auto* side = withSide ? Gtk::make_managed<Gtk::Label>("side") : nullptr;
    auto* frame = Gtk::make_managed<MaxWidthContainer>(main, side);
    frame->show_all();
    shell_->router().addRoute(routeSettings(), [](const RouteContext&) {
      return RoutePage{.main = Gtk::make_managed<Gtk::Label>()};
    });
    // Placed straight into the window so its width is the window's.
    window_->remove();
    window_->add(*frame);
    pumpEvents();
    return *frame;
  }
};

TEST_F(MaxWidthContainerTest, TwoPanelsAt1300) {
  // Two panels start switched off, so a single toggle turns them on.
  settings_->toggleTwoPanelEnabled();
  auto& frame = show(true);
  resizeWindow(1300, 720);
  // The side panel keeps 400 and the main one gets the rest: 1300 - 400 = 900.
  EXPECT_EQ(frame.mainAllocation().get_width(), 900);
  EXPECT_EQ(frame.sideAllocation().get_width(), 400);
  // The side panel stands left unless sideRight is on.
  EXPECT_LT(frame.sideAllocation().get_x(), frame.mainAllocation().get_x());
  settings_->toggleSideRight();
  pumpEvents();
  EXPECT_GT(frame.sideAllocation().get_x(), frame.mainAllocation().get_x());
}

TEST_F(MaxWidthContainerTest, NoSidePanelBelow1200OrWhenDisabled) {
  settings_->toggleTwoPanelEnabled();
  auto& frame = show(true);
  // One pixel under the limit of 1200, and also under the maximum width, so the single page fills
  // all 1199.
  resizeWindow(1199, 720);
  EXPECT_EQ(frame.sideAllocation().get_width(), 0);
  // The side widget stays a child of the container and is merely not mapped, which lets it come
  // back at 1300.
  EXPECT_FALSE(frame.sideWidget()->get_child_visible());
  EXPECT_EQ(frame.mainAllocation().get_width(), 1199);
  resizeWindow(1300, 720);
  EXPECT_TRUE(frame.sideWidget()->get_child_visible());
  settings_->toggleTwoPanelEnabled();
  pumpEvents();
  EXPECT_FALSE(frame.sideWidget()->get_child_visible());
  // A single page is centred with the smaller of window width and maximum width.
  EXPECT_EQ(frame.mainAllocation().get_width(), 1200);
  // (1300 - 1200) / 2 = 50 on either side.
  EXPECT_EQ(frame.mainAllocation().get_x(), 50);
}

TEST_F(MaxWidthContainerTest, FollowsTheMaximumWidthSetting) {
  auto& frame = show(false);
  resizeWindow(1300, 720);
  settings_->toggleMaxWidth();  // 1200 -> 1000
  pumpEvents();
  EXPECT_EQ(frame.mainAllocation().get_width(), 1000);
  // (1300 - 1000) / 2 = 150.
  EXPECT_EQ(frame.mainAllocation().get_x(), 150);
}

}  // namespace
}  // namespace zorv::testing
