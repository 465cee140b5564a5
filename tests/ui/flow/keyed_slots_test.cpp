/*
 * Tests a pair of slots, bar and body, whose contents are rebuilt only when their key changes. The
 * fixture's callbacks return keys the test sets and count the builds and refreshes. Tests change a
 * key, refresh at once or through the main loop, then compare counters and shown labels.
 */
#include "ui/widgets/keyed_slots.h"

#include <gtkmm/label.h>

#include <memory>
#include <string>

#include "ui/support/gui_fixture.h"

namespace zorv::testing {
namespace {

// Slots whose keys the test sets, counting what is built into them.
class KeyedSlotsTest : public GuiTest {
 protected:
  KeyedSlotsTest() {
    // The callbacks read slots_ when they run, so no build may happen before this assignment is
    // finished; the first one comes with refresh().
    slots_ = std::make_unique<KeyedSlots<int, std::string>>(KeyedSlots<int, std::string>::Parts{
        .barKey = [this] { return barKey_; },
        .bodyKey = [this] { return bodyKey_; },
        .buildBar = [this] { build(slots_->barSlot(), barBuilds_, std::to_string(slots_->bar())); },
        .buildBody = [this] { build(slots_->bodySlot(), bodyBuilds_, slots_->body()); },
        .refreshed = [this] { ++refreshes_; }});
  }

  static void build(Gtk::Box& slot, int& builds, const std::string& text) {
    ++builds;
    // The label is neither shown here nor are older children removed: that is left to the slots,
    // and shown() checks both.
    slot.pack_start(*Gtk::make_managed<Gtk::Label>(text));
  }
  static std::string shown(Gtk::Box& slot) {
    const auto children = slot.get_children();
    if (children.size() != 1 || !children[0]->get_visible())
      return "?";
    return dynamic_cast<Gtk::Label&>(*children[0]).get_text();
  }

  int barKey_ = 1;
  std::string bodyKey_ = "a";
  int barBuilds_ = 0;
  int bodyBuilds_ = 0;
  int refreshes_ = 0;
  std::unique_ptr<KeyedSlots<int, std::string>> slots_;
};

TEST_F(KeyedSlotsTest, ARefreshRebuildsOnlyTheSlotWhoseKeyChanged) {
  slots_->refresh();
  EXPECT_EQ(shown(slots_->barSlot()), "1");
  EXPECT_EQ(shown(slots_->bodySlot()), "a");

  bodyKey_ = std::string("b");
  slots_->refresh();
  EXPECT_EQ(barBuilds_, 1);
  EXPECT_EQ(bodyBuilds_, 2);
  EXPECT_EQ(shown(slots_->bodySlot()), "b");

  barKey_ = 2;
  // The second call finds both keys unchanged, so it builds nothing yet still counts as a refresh.
  slots_->refresh();
  slots_->refresh();
  EXPECT_EQ(barBuilds_, 2);
  EXPECT_EQ(bodyBuilds_, 2);
  EXPECT_EQ(shown(slots_->barSlot()), "2");
  EXPECT_EQ(refreshes_, 4);
}

TEST_F(KeyedSlotsTest, AsksForARefreshGiveOneOnceTheHandlerReturnedAndNoneAfterTheSlotsAreGone) {
  slots_->refresh();
  bodyKey_ = std::string("b");
  // Two requests before the loop runs merge into one refresh, and nothing is built until then.
  slots_->scheduleRefresh();
  slots_->scheduleRefresh();
  EXPECT_EQ(bodyBuilds_, 1);
  pumpEvents();
  EXPECT_EQ(bodyBuilds_, 2);
  EXPECT_EQ(refreshes_, 2);

  bodyKey_ = std::string("c");
  slots_->scheduleRefresh();
  // Destroyed with a request pending: the queued work must not touch the dead object.
  slots_.reset();
  pumpEvents();
  EXPECT_EQ(bodyBuilds_, 2);
}

}  // namespace
}  // namespace zorv::testing
