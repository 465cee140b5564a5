/*
 * Tests the screen that orders a flow's drops, from the stored documents up to the rows on
 * display. The order lives in the drops: each holds a timestamp key under the flow's id, and a
 * move rewrites the key of the moved drop. A typical test stores a flow, opens its sort route and
 * acts through the buttons or the body widget. It then compares the cubit's list with the keys
 * read back from the store. Moves are asynchronous, so the list is waited for before keys are
 * checked, and the page is settled before widgets are.
 */
#include "ui/screens/flow/flow_sort_screen.h"

#include <optional>
#include <string>
#include <vector>

#include "app/translations.h"
#include "documents/timestamp.h"
#include "notes/flow_sort_cubit.h"
#include "ui/flow/flow_support.h"
#include "ui/screens/drop/drop_list_item.h"
#include "ui/screens/flow/flow_counts_button.h"
#include "ui/screens/flow/flow_sort_body.h"

namespace zorv::testing {
namespace {

// In microseconds, the unit of the keys computed here: 3,600 seconds times 1,000,000.
constexpr std::int64_t kHour = 3'600'000'000;

class FlowSortScreenTest : public FlowScreensTest {
 protected:
  // A flow "f" with drops "d<i>" titled "Drop <i>", an hour apart in flow order.
  void storeFlowOf(int count, const std::string& text = "text") {
    FlowDoc flow;
    flow.id = "f";
    flow.title = "Journey";
    store(flow);
    for (int i = 0; i < count; ++i) {
      DropDoc drop;
      drop.id = "d" + std::to_string(i);
      drop.title = "Drop " + std::to_string(i);
      drop.area = "work";
      drop.body = {Json{{"insert", text + "\n"}}};
      // The index sets the order: d0 gets kKeyStart, d1 one hour more, d2 two hours more. Regular
      // gaps let the tests predict the key a move must produce.
      drop.flows.set("f", formatTimestamp(kKeyStart + i * kHour));
      store(drop);
    }
  }
  void openSort(const std::string& id, bool customBack = false) {
    go("/flows/" + id + "/sort", Json{{"customBack", customBack}});
    // Loading must end before the page is settled, or the checks would look at a screen without
    // its rows. A failed assertion here leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(waitUntil([] { return !services().get<FlowSortCubit>().state().isLoading; }));
    settle();
  }
  // at(0) throws when no such screen is on the page, which ends the test instead of giving a bad
  // reference.
  FlowSortScreen& screen() { return *findAll<FlowSortScreen>(page()).at(0); }
  FlowSortBody& body() { return *findAll<FlowSortBody>(page()).at(0); }
  std::vector<std::string> listedIds() {
    std::vector<std::string> ids;
    for (const auto& drop : services().get<FlowSortCubit>().state().list)
      ids.push_back(drop.id);
    return ids;
  }
  // The drop must belong to flow "f", since the iterator is dereferenced without a check.
  std::string key(const std::string& dropId) { return stored(dropId).flows.find("f")->second; }

  static constexpr std::int64_t kKeyStart = 1'700'000'000'000'000;
};

TEST_F(FlowSortScreenTest, AnUnknownFlowShowsDashesAndTheEmptyList) {
  openSort("missing");
  EXPECT_EQ(screen().title(), "--");
  EXPECT_TRUE(showsText(page(), "--"));
  EXPECT_TRUE(showsText(page(), tr("doc.list.noRecords")));
}

TEST_F(FlowSortScreenTest, CountsTheFlowInAuthorSheets) {
  // 2 × 50,000 characters without line breaks: 100,000 characters, 2 words.
  storeFlowOf(2, std::string(50000, 'a'));
  openSort("f");
  EXPECT_EQ(screen().title(), "Journey");
  EXPECT_EQ(screen().counts().characters, 100000);
  // Each body is one unbroken run of letters, so it counts as one word however long it is.
  EXPECT_EQ(screen().counts().words, 2);
  auto buttons = findAll<FlowCountsButton>(page());
  ASSERT_EQ(buttons.size(), 1u);
  // 100,000 characters giving 2.5 means 40,000 characters to a sheet.
  EXPECT_EQ(buttons[0]->authorSheets(), "2.5");
  buttons[0]->clicked();
  pumpEvents();
  // Searched from the shell, not the page, because the click opens its details outside the
  // button's own row.
  EXPECT_NE(findNamed<Gtk::Button>(*shell_, tr("doc.property.authorSheets") + ": 2.5"), nullptr);
}

TEST_F(FlowSortScreenTest, DraggingTheLastDropToTheTopKeysItAnHourBeforeTheFirst) {
  storeFlowOf(3);
  openSort("f");
  EXPECT_EQ(listedIds(), (std::vector<std::string>{"d0", "d1", "d2"}));
  const std::string before1 = stored("d1").updatedAt;
  // Row 2 is d2. Nothing lies before the first place, so there is no midpoint to take and the new
  // key is the first key minus one hour.
  body().dropRowAt(2, 0);
  ASSERT_TRUE(waitUntil([this] { return listedIds().front() == "d2"; }));
  EXPECT_EQ(parseTimestamp(key("d2")), kKeyStart - kHour);
  EXPECT_EQ(listedIds(), (std::vector<std::string>{"d2", "d0", "d1"}));
  EXPECT_EQ(stored("d1").updatedAt, before1);  // only the moved drop is written
  settle();
  // The list on screen follows.
  auto items = findAll<DropListItem>(page());
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0]->get_accessible()->get_name(), "Drop 2");
}

TEST_F(FlowSortScreenTest, MoveButtonsReachEveryPlaceFromTheKeyboard) {
  storeFlowOf(3);
  openSort("f");
  // Down from the top: between the second and third drop, at the midpoint of their keys.
  findNamed<Gtk::Button>(page(), tr("flow.sort.moveDown"))->clicked();
  ASSERT_TRUE(waitUntil([this] { return listedIds().front() == "d1"; }));
  // d0 lands between d1 at one hour and d2 at two hours, so its key is one and a half hours after
  // the start.
  EXPECT_EQ(parseTimestamp(key("d0")), kKeyStart + kHour + kHour / 2);
  settle();
  // The moved drop keeps the focus on its button.
  auto* focus = window_->get_focus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->get_accessible()->get_name(), tr("flow.sort.moveDown"));
  // The first row cannot go up, the last cannot go down.
  std::vector<bool> ups;
  std::vector<bool> downs;
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_NE(body().builtRow(i), nullptr);
    ups.push_back(
        findNamed<Gtk::Button>(*body().builtRow(i), tr("flow.sort.moveUp"))->get_sensitive());
    downs.push_back(
        findNamed<Gtk::Button>(*body().builtRow(i), tr("flow.sort.moveDown"))->get_sensitive());
  }
  EXPECT_EQ(ups, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(downs, (std::vector<bool>{true, true, false}));
}

TEST_F(FlowSortScreenTest, AThousandDropsBuildOnlyTheRowsInViewAndAMoveWritesOneDrop) {
  storeFlowOf(1000);
  openSort("f");
  EXPECT_EQ(listedIds().size(), 1000u);
  // The bounds are loose on purpose: the exact number depends on row and window height, but it
  // must stay far below the 1,000 drops in the list.
  const auto built = findAll<DropListItem>(page()).size();
  EXPECT_GT(built, 0u);
  EXPECT_LT(built, 60u);
  int written = 0;
  // Listening starts after the thousand drops are stored, so the sum of batch sizes covers the
  // move alone.
  const auto counting = drops().database().listen(
      drops().name(),
      [&written](const ChangeBatch& batch) { written += static_cast<int>(batch.size()); });
  body().moveRow(999, 0);
  ASSERT_TRUE(waitUntil([this] { return listedIds().front() == "d999"; }));
  EXPECT_EQ(written, 1);
}

// The rows built for a frame are at their places in it, not 1 px at the top until the next one.
TEST_F(FlowSortScreenTest, TheFirstFrameWithRowsShowsEachAtItsPlace) {
  storeFlowOf(30);
  std::optional<std::vector<int>> firstTops;
  // The last argument, false, runs this handler ahead of the window's own drawing, so it sees the
  // places the frame is about to be drawn with. Returning false lets the drawing go on.
  sigc::connection drawn = window_->signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        const auto bodies = findAll<FlowSortBody>(*window_);
        // Only the first frame with rows counts. Later frames could hide the error by having the
        // rows already in place.
        if (firstTops || bodies.empty())
          return false;
        std::vector<int> tops;
        for (DropListItem* item : findAll<DropListItem>(*bodies.front())) {
          int x = 0;
          int y = 0;
          EXPECT_TRUE(item->translate_coordinates(*bodies.front(), 0, 0, x, y));
          tops.push_back(y);
        }
        if (!tops.empty())
          firstTops = tops;
        return false;
      },
      false);
  openSort("f");
  // The handler refers to locals of this test, so it must not outlive them.
  drawn.disconnect();
  ASSERT_TRUE(firstTops);
  EXPECT_GT(firstTops->size(), 3u);
  // GTK gives a widget without an allocation the position -1, so a negative top marks a row drawn
  // before it was placed.
  for (const int top : *firstTops)
    EXPECT_GE(top, 0) << "a row not allocated";
}

TEST_F(FlowSortScreenTest, TheCloseButtonOfACustomBackLeadsHome) {
  storeFlowOf(1);
  openSort("f", true);
  auto* close = findNamed<Gtk::Button>(page(), tr("app.ux.closeLabel"));
  ASSERT_NE(close, nullptr);
  close->clicked();
  settle();
  EXPECT_EQ(shell_->router().location(), "/");
  // The same route without the flag offers the back button in place of the close button.
  openSort("f");
  EXPECT_EQ(findNamed<Gtk::Button>(page(), tr("app.ux.closeLabel")), nullptr);
  EXPECT_NE(findNamed<Gtk::Button>(page(), tr("app.ux.back")), nullptr);
}

}  // namespace
}  // namespace zorv::testing
