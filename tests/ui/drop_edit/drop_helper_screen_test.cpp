/*
 * Drives the reading list screen at /drop-helper through its widgets and checks both what is shown
 * and what is stored. The fixture sets the filter's area to "work" before a test body runs, so a
 * drop is listed when its readIn holds "work", whatever its own area. Tests store their drops
 * first, then navigate, and pump events after an input so that the screen has caught up before it
 * is read.
 */
#include <gtkmm/entry.h>

#include <optional>
#include <string>
#include <vector>

#include "app/translations.h"
#include "documents/json.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_helper_cubit.h"
#include "ui/drop_edit/drop_edit_support.h"
#include "ui/screens/drop/drop_helper_item.h"
#include "ui/screens/drop/drop_view.h"

namespace zorv::testing {
namespace {

class DropHelperScreenTest : public DropScreensTest {
 protected:
  DropHelperScreenTest() { services().get<DocFilterCubit>().setArea("work"); }

  // The body names the title, "Text of Novel" for "Novel", so a test can tell the two apart on
  // screen. Tests go on with the returned drop, whose id they need.
  DropDoc readingDrop(const std::string& title, std::vector<std::string> readIn,
                      std::optional<std::string> label = std::nullopt) {
    DropDoc drop;
    drop.area = "work";
    drop.title = title;
    drop.body = {Json{{"insert", "Text of " + title + "\n"}}};
    drop.readIn = std::move(readIn);
    drop.label = std::move(label);
    return store(drop);
  }

  // Hidden items are skipped, so a list that filters by hiding its items reads the same as one
  // that removes them.
  std::vector<std::string> itemNames() {
    std::vector<std::string> names;
    for (DropHelperItem* item : findAll<DropHelperItem>(page())) {
      if (item->is_visible())
        names.push_back(item->get_accessible()->get_name());
    }
    return names;
  }
  // The result of findNamed is dereferenced at once, so the item has to be on the page already.
  DropHelperItem& item(const std::string& name) { return *findNamed<DropHelperItem>(page(), name); }
  Gtk::Entry& search() { return *findNamed<Gtk::Entry>(page(), tr("app.search.query")); }
  void pressEscape() {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free gives up the event's reference to its window, so one is taken here for it to
    // release.
    event->key.window = GDK_WINDOW(g_object_ref(window_->get_window()->gobj()));
    event->key.keyval = GDK_KEY_Escape;
    gtk_widget_event(GTK_WIDGET(window_->gobj()), event);
    gdk_event_free(event);
    pumpEvents();
  }
  // Removes the drop from the reading list through its menu and the dialog.
  void removeFromReadingList(const std::string& name) {
    rightClick(item(name));
    // An ASSERT in a helper returns from the helper alone; the calling test goes on to its own
    // checks.
    ASSERT_TRUE(shell_->sheetOpen());
    findNamed<Gtk::Button>(*shell_, tr("drop.removeFromReadIn"))->clicked();
    Gtk::Dialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string accept = tr("drop.deleteFromReadInAcceptDialog.buttonLabel");
    // The menu entry only asks; the removal is confirmed by the dialog button that carries the
    // accept label.
    for (Gtk::Button* button : findAll<Gtk::Button>(*dialog)) {
      if (button->get_label() == accept)
        button->clicked();
    }
    pumpEvents();
  }
};

TEST_F(DropHelperScreenTest, TheListFindsDropsByTitleOrByAWordOfTheirLabel) {
  readingDrop("Novel", {"work"}, "Holiday reading");
  readingDrop("Paper", {"work"});
  // Its label matches the search below, but it is read in "home", so it must stay out of the
  // results too.
  readingDrop("Elsewhere", {"home"}, "holiday");
  go("/drop-helper");
  EXPECT_EQ(itemNames(), (std::vector<std::string>{"Novel", "Paper"}));
  EXPECT_EQ(findNamed(page(), tr("app.search.clear")), nullptr);

  // Case does not matter: "HOLIDAY" finds the label "Holiday reading", and "pap" below finds the
  // title "Paper".
  search().set_text("HOLIDAY");
  pumpEvents();
  EXPECT_EQ(itemNames(), (std::vector<std::string>{"Novel"}));
  search().set_text("pap");
  pumpEvents();
  EXPECT_EQ(itemNames(), (std::vector<std::string>{"Paper"}));
  search().set_text("nothing like it");
  pumpEvents();
  EXPECT_TRUE(itemNames().empty());
  EXPECT_TRUE(showsText(page(), tr("doc.list.noRecords")));

  findNamed<Gtk::Button>(page(), tr("app.search.clear"))->clicked();
  pumpEvents();
  EXPECT_EQ(search().get_text(), "");
  EXPECT_EQ(itemNames().size(), 2u);
}

TEST_F(DropHelperScreenTest, ADropOpensReadOnlyWithoutItsTitleAndEscapeOrBackReturnsToTheList) {
  const DropDoc novel = readingDrop("Novel", {"work"});
  readingDrop("Paper", {"work"});
  go("/drop-helper");
  search().set_text("nov");
  // Round 0 leaves the drop with Escape, round 1 with the back button. The search is filled before
  // round 0 alone, and both returns find it empty with the two items listed.
  for (int round = 0; round < 2; ++round) {
    item("Novel").clicked();
    pumpEvents();
    const auto views = findAll<DropContentView>(page());
    ASSERT_EQ(views.size(), 1u);
    const std::string text = views[0]->textView().get_buffer()->get_text();
    // The buffer begins with the body, so the title is not repeated in it, while the page does
    // show the title.
    EXPECT_TRUE(text.starts_with("Text of Novel")) << text;
    EXPECT_TRUE(showsText(page(), "Novel"));
    if (round == 0)
      pressEscape();
    else
      findNamed<Gtk::Button>(page(), tr("app.ux.back"))->clicked();
    pumpEvents();
    EXPECT_TRUE(findAll<DropContentView>(page()).empty());
    EXPECT_EQ(search().get_text(), "");
    EXPECT_EQ(itemNames().size(), 2u);
  }

  // A drop that leaves the list while it is shown.
  item("Novel").clicked();
  pumpEvents();
  // Takes the drop off the reading list in the store and then reloads the list, while its content
  // is still on the page.
  DropDoc gone = stored(novel.id);
  gone.readIn.clear();
  blockOn(drops().put(gone.id, gone));
  blockOn(services().get<DropHelperCubit>().reloadList());
  pumpEvents();
  EXPECT_TRUE(showsText(page(), tr("app.elementNotFound")));
  EXPECT_FALSE(showsText(page(), "Novel"));
}

TEST_F(DropHelperScreenTest, RemovingFromTheReadingListGoesThroughTheEditorOnlyForTheOpenDrop) {
  const DropDoc open = readingDrop("Open", {"work", "home"});
  // "work" stands twice in readIn, and one removal has to take out both, leaving "home".
  const DropDoc other = readingDrop("Other", {"work", "home", "work"});
  go("/drops/" + open.id);
  go("/drop-helper");
  // A delayed save of the open drop is still waiting.
  editor().setTitle("Open and typed");

  removeFromReadingList("Open");
  EXPECT_FALSE(shell_->sheetOpen());
  // The stored drop holds the typed title and the shorter readIn together: neither the removal nor
  // the waiting save may overwrite the other.
  const DropDoc saved = stored(open.id);
  EXPECT_EQ(saved.readIn, (std::vector<std::string>{"home"}));
  EXPECT_EQ(saved.title, "Open and typed");
  EXPECT_EQ(editor().state().readIn, (std::vector<std::string>{"home"}));
  EXPECT_EQ(itemNames(), (std::vector<std::string>{"Other"}));

  removeFromReadingList("Other");
  EXPECT_FALSE(shell_->sheetOpen());
  EXPECT_EQ(stored(other.id).readIn, (std::vector<std::string>{"home"}));
  // Taking a drop that is not open off the list leaves its updatedAt as it was, and the editor
  // stays on the open drop.
  EXPECT_EQ(stored(other.id).updatedAt, other.updatedAt);
  EXPECT_EQ(editor().state().id, open.id);
  EXPECT_TRUE(itemNames().empty());
}

TEST_F(DropHelperScreenTest, TheEditEntryOpensTheDropInItsOwnArea) {
  DropDoc drop;
  // The drop belongs to "home" but is read in "work", so editing it has to move the filter to
  // "home".
  drop.area = "home";
  drop.title = "Recipe";
  drop.readIn = {"work"};
  drop = store(drop);
  go("/drop-helper");
  longPress(item("Recipe"));
  ASSERT_TRUE(shell_->sheetOpen());
  // The click that ends the long press does not open the drop.
  EXPECT_TRUE(findAll<DropContentView>(page()).empty());

  findNamed<Gtk::Button>(*shell_, tr("doc.list.edit"))->clicked();
  pumpEvents();
  EXPECT_FALSE(shell_->sheetOpen());
  // The editor lies directly on the root; the reading list is no longer beneath it.
  EXPECT_EQ(shell_->router().stackLocations(),
            (std::vector<std::string>{"/", "/drops/" + drop.id}));
  EXPECT_EQ(editor().state().id, drop.id);
  EXPECT_EQ(services().get<DocFilterCubit>().state().area, "home");
}

}  // namespace
}  // namespace zorv::testing
