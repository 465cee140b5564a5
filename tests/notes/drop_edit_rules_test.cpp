/*
 * Tests the free functions that the drop editor asks for its decisions: how the read-only switch
 * behaves, where the toolbar goes, whether a drop is blank, what text is copied, which drops a
 * search finds and how an area leaves a reading list. Except for the last test, they pass plain
 * values in and compare the result, with no storage involved. The switch and blankness rules are
 * tables of named cases, and SCOPED_TRACE puts the case name into a failure message. The last test
 * runs against a real database in a temporary directory and compares whole JSON records.
 */
#include "notes/drop_edit_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/json.h"
#include "runtime/main_loop.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/store.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

// A tap flips viewOnly while no read-only flag is set and changes nothing under a lock. A long
// press is the reverse: it flips forceEdit under a lock and does nothing without one. Neither
// gesture clears appReadonly or dropReadonly, so a second long press leads back to the locked
// mode.
TEST(DropEditRulesTest, TheSwitchFollowsTheModeAndOnlyALongPressUnlocks) {
  struct Case {
    const char* name;
    DropEditMode mode;
    bool locked;
    bool readView;
    ReadonlySwitchIcon icon;
    DropEditMode afterTap;
    DropEditMode afterLongPress;
  };
  const DropEditMode editing{};
  const DropEditMode viewing{.viewOnly = true};
  const DropEditMode appLocked{.appReadonly = true};
  const DropEditMode dropLocked{.dropReadonly = true};
  // Forcing adds a flag beside the lock instead of replacing it, so isEditLocked stays true here
  // although the read view is gone.
  const DropEditMode forced{.forceEdit = true, .appReadonly = true};
  const std::vector<Case> cases = {
      {"editing", editing, false, false, ReadonlySwitchIcon::edit, viewing, editing},
      {"viewing", viewing, false, true, ReadonlySwitchIcon::view, editing, viewing},
      {"app read-only", appLocked, true, true, ReadonlySwitchIcon::view, appLocked, forced},
      {"drop read-only", dropLocked, true, true, ReadonlySwitchIcon::view, dropLocked,
       DropEditMode{.forceEdit = true, .dropReadonly = true}},
      {"forced", forced, true, false, ReadonlySwitchIcon::forcedEdit, forced, appLocked},
      {"forced while viewing",
       DropEditMode{.forceEdit = true, .viewOnly = true, .appReadonly = true}, true, false,
       ReadonlySwitchIcon::forcedEdit,
       DropEditMode{.forceEdit = true, .viewOnly = true, .appReadonly = true},
       DropEditMode{.viewOnly = true, .appReadonly = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isEditLocked(c.mode), c.locked);
    EXPECT_EQ(showsReadView(c.mode), c.readView);
    EXPECT_EQ(readonlySwitchIcon(c.mode), c.icon);
    EXPECT_EQ(afterSwitchTap(c.mode), c.afterTap);
    EXPECT_EQ(afterSwitchLongPress(c.mode), c.afterLongPress);
  }
}

// The first argument hides the toolbar and the second moves it to the bottom; with both set,
// hiding wins.
TEST(DropEditRulesTest, HidingTheToolbarWinsOverItsPlace) {
  EXPECT_EQ(toolbarPlacement(false, false), ToolbarPlacement::top);
  EXPECT_EQ(toolbarPlacement(false, true), ToolbarPlacement::bottom);
  EXPECT_EQ(toolbarPlacement(true, false), ToolbarPlacement::hidden);
  EXPECT_EQ(toolbarPlacement(true, true), ToolbarPlacement::hidden);
}

TEST(DropEditRulesTest, OnlyADropWithoutAnyContentIsBlank) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(DropDoc&);
    bool blank;
  };
  const std::vector<Case> cases = {
      {"new text drop", [](DropDoc&) {}, true},
      {"spaces and line breaks",
       [](DropDoc& d) {
         d.title = "  ";
         // Whitespace does not count as content, whether it stands in the title, the body or the
         // label.
         d.body = {Json{{"insert", " \n\t\n"}}};
         d.label = " ";
       },
       true},
      {"options only", [](DropDoc& d) { d.options.blur = true; }, true},
      {"new list drop",
       [](DropDoc& d) {
         d.type = DropType::list;
         // A list body starts with this check entry, so on its own it is not content. The later
         // list case adds a second entry, which makes the drop non-blank even with an empty title.
         d.body = {Json{{"check", true}}};
       },
       true},
      {"title", [](DropDoc& d) { d.title = "x"; }, false},
      {"text",
       [](DropDoc& d) {
         d.body = {Json{{"insert", "a\n"}}};
       },
       false},
      {"formatted text after a blank line",
       [](DropDoc& d) {
         // The first insert is a bare line break, so a check that stopped there would wrongly call
         // this drop blank.
         d.body = {Json{{"insert", "\n"}}, Json{{"insert", "Ж"}, {"attributes", {{"bold", true}}}},
                   Json{{"insert", "\n"}}};
       },
       false},
      {"an image",
       [](DropDoc& d) {
         // An image insert is an object instead of a string, and it counts as content without any
         // text around it.
         d.body = {Json{{"insert", {{"image", "x.png"}}}}, Json{{"insert", "\n"}}};
       },
       false},
      {"a list entry",
       [](DropDoc& d) {
         d.type = DropType::list;
         d.body = {Json{{"check", true}}, Json{{"id", "e1"}, {"title", ""}}};
       },
       false},
      {"tag", [](DropDoc& d) { d.tags = TextSet({"idea"}); }, false},
      {"label", [](DropDoc& d) { d.label = "later"; }, false},
      {"date", [](DropDoc& d) { d.occurredOn = "2024-06-01"; }, false},
      {"flow", [](DropDoc& d) { d.flows.set("flow-1", "a"); }, false},
      {"reading list", [](DropDoc& d) { d.readIn = {"work"}; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropDoc drop;
    c.edit(drop);
    EXPECT_EQ(isBlankDrop(drop), c.blank);
  }
}

TEST(DropEditRulesTest, CopyTextIsTitleBlankLineAndPlainText) {
  DropDoc drop;
  // Formatting is dropped, the inserts are joined and the final line break is cut: "Bold" and "
  // words\n" become "Bold words".
  drop.body = {Json{{"insert", "Bold"}, {"attributes", {{"bold", true}}}},
               Json{{"insert", " words\n"}}};
  // The separator stays even when the title is empty, so the result then starts with two line
  // breaks.
  EXPECT_EQ(dropCopyText(drop), "\n\nBold words");
  drop.title = "Title";
  EXPECT_EQ(dropCopyText(drop), "Title\n\nBold words");
}

std::shared_ptr<const DropDoc> helperDrop(const std::string& id, const std::string& title,
                                          std::optional<std::string> label) {
  auto drop = std::make_shared<DropDoc>();
  drop->id = id;
  drop->title = title;
  drop->label = std::move(label);
  return drop;
}

TEST(DropEditRulesTest, TheHelperListMatchesTitleOrLabelIgnoringCase) {
  const std::vector<std::shared_ptr<const DropDoc>> list = {
      helperDrop("a", "Шопинг list", std::nullopt),
      helperDrop("b", "Recipes", std::string("ШОПИНГ later")),
      helperDrop("c", "Books", std::string("Fiction")),
  };
  // Collects ids in the order the filter returns them, so the comparisons below also check that
  // list order is kept.
  const auto ids = [&list](const std::string& query) {
    std::vector<std::string> found;
    for (const auto& drop : filterHelperList(list, query))
      found.push_back(drop->id);
    return found;
  };
  EXPECT_EQ(ids(""), (std::vector<std::string>{"a", "b", "c"}));
  // Matches "a" by its title and "b" by its upper-case label, so case folding has to cover
  // Cyrillic as well as ASCII.
  EXPECT_EQ(ids("шопинг"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ids("FICT"), (std::vector<std::string>{"c"}));
  EXPECT_EQ(ids("later"), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(ids("missing").empty());
  // The byte 0xff cannot occur in UTF-8; such a query has to find nothing and must not throw.
  EXPECT_TRUE(ids("\xff").empty());
}

TEST(DropEditRulesTest, ReadInLosesEveryEntryOfTheArea) {
  // Both "home" entries go, not just the first, and the other areas stay.
  EXPECT_EQ(readInWithout({"home", "work", "home"}, "home"), (std::vector<std::string>{"work"}));
  EXPECT_EQ(readInWithout({"work"}, "home"), (std::vector<std::string>{"work"}));
}

TEST(DropEditRulesTest, RemovingAStoredDropFromAReadingListKeepsTheRestOfTheRecord) {
  testing::TempDir dir;
  Store<DropDoc> drops("drops", Database::open(dir / "zorvapp_drops.db",
                                               std::make_shared<PlainLineCodec>(), {"drops"}));
  DropDoc drop;
  drop.id = "d";
  drop.createdAt = drop.updatedAt = "2024-06-01 12:00:00.000Z";
  drop.readIn = {"home", "work", "home"};
  Json record = drop.toJson();
  // A key that DropDoc does not define. It would be lost if the removal rewrote the record from a
  // parsed DropDoc.
  record["future"] = "kept";
  drops.database().put("drops", "d", record);

  EXPECT_TRUE(blockOn(removeDropFromReadIn(drops, "d", "home")));
  Json expected = record;
  // The rest of the record must match exactly, which also means that updatedAt keeps its old
  // stamp.
  expected["readIn"] = Json::array({"work"});
  EXPECT_EQ(drops.database().get("drops", "d"), expected);

  // False means that nothing was removed: the area is already gone from "d", and the other id has
  // no record. The record must stay as the first removal left it.
  EXPECT_FALSE(blockOn(removeDropFromReadIn(drops, "d", "home")));
  EXPECT_FALSE(blockOn(removeDropFromReadIn(drops, "missing", "home")));
  EXPECT_EQ(drops.database().get("drops", "d"), expected);
}

}  // namespace
}  // namespace zorv
