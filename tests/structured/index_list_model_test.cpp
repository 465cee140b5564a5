/*
 * Covers the model behind an editable index list, whose stored body is one settings object
 * followed by the entries. Tests build a model from such a body, change it through filters, edits,
 * moves, sorting or import, and then look at entries(), shownRows() or body(). Settings decide
 * which fields are shown, and the search looks only at those, so the two are tested together. The
 * last tests cover the helpers around the model: import parsing, id creation, the IndexConfig view
 * of one entry, and form widths.
 */
#include "structured/index_list_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/manual_scheduler.h"

namespace zorv {
namespace {

Json entry(std::string_view id, std::string_view title, bool checked = false) {
  return Json{{"id", id}, {"title", title}, {"check", checked}};
}

std::vector<std::string> ids(const IndexListModel& model) {
  std::vector<std::string> result;
  for (const Json& e : model.entries())
    result.push_back(e.value("id", ""));
  return result;
}

// shownRows() gives positions in entries(), so each row is looked up there to get its id.
std::vector<std::string> shownIds(const IndexListModel& model) {
  std::vector<std::string> result;
  for (const std::size_t row : model.shownRows())
    result.push_back(model.entries()[row].value("id", ""));
  return result;
}

// Follows the order of kIndexFields, so expected lists must be in that order too: "check" comes
// before "title" even though "title" is the one that is always shown.
std::vector<std::string> shownFields(const IndexListModel& model) {
  std::vector<std::string> result;
  for (const std::string_view field : kIndexFields) {
    if (model.shown(field))
      result.emplace_back(field);
  }
  return result;
}

using Strings = std::vector<std::string>;

TEST(IndexListModelTest, ReadTakesSettingsAndObjectEntries) {
  struct Case {
    const char* name;
    std::vector<Json> items;
    Strings shown;
    std::size_t entries;
  };
  // The first item is taken as settings even when it is not an object: an array there gives the
  // default settings and does not count as an entry. Only a boolean true shows a field, so "true"
  // and 1 do not, and "title" is shown whatever its value.
  const std::vector<Case> cases = {
      {"empty body", {}, {"title"}, 0},
      {"check only", {Json{{"check", true}}}, {"check", "title"}, 0},
      {"non-true members hidden",
       {Json{{"check", "true"}, {"label", 1}, {"date", false}, {"link", true}}},
       {"title", "link"},
       0},
      {"title forced", {Json{{"title", false}, {"count", true}}}, {"title", "count"}, 0},
      {"settings not an object", {Json::array(), entry("a", "A")}, {"title"}, 1},
      {"non-object elements left out",
       {Json::object(), entry("a", "A"), Json(5), nullptr, entry("b", "B")},
       {"title"},
       2},
  };
  for (const Case& c : cases) {
    const IndexListModel model(c.items);
    EXPECT_EQ(shownFields(model), c.shown) << c.name;
    EXPECT_EQ(model.entries().size(), c.entries) << c.name;
  }
}

TEST(IndexListModelTest, ReadKeepsFiltersAndSettingsForceTitle) {
  IndexListModel model({Json::object(), entry("a", "A", true)});
  model.setCheckFilter(CheckFilter::unticked);
  model.setSearchText("x");
  // A second read replaces the entries and leaves the check filter and search text as they were.
  model.read({Json::object(), entry("b", "B")});
  EXPECT_EQ(model.checkFilter(), CheckFilter::unticked);
  EXPECT_EQ(model.searchText(), "x");
  EXPECT_EQ(ids(model), Strings{"b"});

  // "title" is forced back on here just as in read, and "date", which is not named, stays hidden.
  model.setSettings({{"title", false}, {"label", true}});
  EXPECT_TRUE(model.shown("title"));
  EXPECT_TRUE(model.shown("label"));
  EXPECT_FALSE(model.shown("date"));
}

TEST(IndexListModelTest, FiltersCombineCheckStateAndSearchOverShownFields) {
  const Json settings{{"label", true}, {"count", true}};
  const std::vector<Json> items = {
      settings,
      Json{{"id", "milk"}, {"title", "молоко"}, {"check", true}},
      Json{{"id", "bread"}, {"title", "Bread"}, {"label", "Bakery"}, {"count", 12}},
      Json{{"id", "tea"}, {"title", "Tea"}, {"description", "green"}, {"check", "true"}},
  };
  struct Case {
    CheckFilter filter;
    std::string search;
    Strings shown;
  };
  // Searching ignores case beyond ASCII, as "МОЛОКО" finds "молоко", and sees numbers as text, so
  // "12" finds the count 12. An "e" occurs in both "Bread" and "Tea", and both are unticked
  // because tea's check is text.
  const std::vector<Case> cases = {
      {CheckFilter::none, "", {"milk", "bread", "tea"}},
      {CheckFilter::ticked, "", {"milk"}},
      // Only the boolean true ticks an entry.
      {CheckFilter::unticked, "", {"bread", "tea"}},
      {CheckFilter::none, "МОЛОКО", {"milk"}},
      {CheckFilter::none, "bakery", {"bread"}},
      {CheckFilter::none, "12", {"bread"}},
      // The description is not shown, so it is not searched.
      {CheckFilter::none, "green", {}},
      // Neither is the check state's text.
      {CheckFilter::none, "true", {}},
      {CheckFilter::ticked, "bread", {}},
      {CheckFilter::unticked, "e", {"bread", "tea"}},
  };
  IndexListModel model(items);
  // One model runs through all cases, so each case sets both filters and leaves nothing over from
  // the one before.
  for (const Case& c : cases) {
    model.setCheckFilter(c.filter);
    model.setSearchText(c.search);
    EXPECT_EQ(shownIds(model), c.shown) << static_cast<int>(c.filter) << " '" << c.search << "'";
    EXPECT_EQ(model.filterActive(), c.filter != CheckFilter::none || !c.search.empty());
  }

  // With the description shown, the word that found nothing above now finds "tea".
  model.setSettings({{"description", true}});
  model.setCheckFilter(CheckFilter::none);
  model.setSearchText("GREEN");
  EXPECT_EQ(shownIds(model), Strings{"tea"});

  model.clearFilters();
  EXPECT_FALSE(model.filterActive());
  EXPECT_EQ(model.shownRows().size(), 3u);
}

TEST(IndexListModelTest, CheckFilterCycles) {
  IndexListModel model;
  // A new model starts at none, so three steps bring it back to where it began.
  const std::vector<CheckFilter> expected = {CheckFilter::ticked, CheckFilter::unticked,
                                             CheckFilter::none};
  for (const CheckFilter filter : expected) {
    model.cycleCheckFilter();
    EXPECT_EQ(model.checkFilter(), filter);
  }
}

TEST(IndexListModelTest, BodyWritesEverySettingInOrderAndKeepsEntryMembers) {
  const Json odd{{"id", "a"}, {"title", "A"}, {"rating", 5}, {"tags", {"x"}}};
  // "extra" is not a known setting and is dropped from the written settings, while unknown members
  // of an entry, such as "rating", are kept.
  const IndexListModel model({Json{{"delete", true}, {"date", true}, {"extra", true}}, odd});
  const std::vector<Json> body = model.body();
  ASSERT_EQ(body.size(), 2u);
  // Comparing the dumped text also checks the order of the keys, which comparing values might not.
  EXPECT_EQ(body[0].dump(),
            R"({"check":false,"title":true,"description":false,"label":false,"date":true,)"
            R"("count":false,"link":false,"delete":true})");
  EXPECT_EQ(body[1], odd);
  EXPECT_EQ(body[1].dump(), odd.dump());

  // A model without entries still writes its settings object, so the body is not empty.
  EXPECT_EQ(IndexListModel().body().front().dump(),
            R"({"check":false,"title":true,"description":false,"label":false,"date":false,)"
            R"("count":false,"link":false,"delete":false})");
}

TEST(IndexListModelTest, EditsAddInsertReplaceAndRemove) {
  IndexListModel model({Json::object(), entry("a", "A"), entry("b", "B")});
  // addTop moves "a" to row 1, so insertAfter(1) lands between "a" and "b". Row 99 does not exist,
  // and that entry goes to the end, giving new, a, new, b, new.
  model.addTop();
  model.insertAfter(1);
  model.insertAfter(99);
  const auto& e = model.entries();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[1]["id"], "a");
  EXPECT_EQ(e[3]["id"], "b");
  for (const std::size_t fresh : {0u, 2u, 4u}) {
    EXPECT_THAT(e[fresh].value("id", ""), testing::MatchesRegex("[0-9A-Za-z]{7,}-[0-9A-Za-z]{18}"));
    EXPECT_EQ(e[fresh]["count"], nullptr);
    EXPECT_EQ(e[fresh]["check"], false);
  }
  Json fresh = newIndexEntry();
  // The id differs on every call, so it is taken out before the rest is compared as text.
  fresh.erase("id");
  EXPECT_EQ(fresh.dump(),
            R"({"title":"","check":false,"description":"","label":"","date":"","count":null,)"
            R"("link":""})");

  // Of the five rows, row 1 is replaced. Row 5 is just past the end and a text is not an entry, so
  // both calls change nothing.
  model.replaceEntry(1, entry("z", "Z"));
  model.replaceEntry(5, entry("y", "Y"));
  model.replaceEntry(1, Json("not an entry"));
  EXPECT_EQ(model.entries()[1]["id"], "z");
  model.removeAt(0);
  // Row 9 does not exist and is ignored, so only the removal of row 0 counts: five rows become
  // four.
  model.removeAt(9);
  EXPECT_EQ(model.entries().size(), 4u);
  EXPECT_EQ(model.entries()[0]["id"], "z");
}

TEST(IndexListModelTest, MoveFollowsTheGapIndexAndIsRefusedWhileFiltered) {
  const std::vector<Json> items = {Json::object(), entry("a", "A"), entry("b", "B"),
                                   entry("c", "C"), entry("d", "D")};
  struct Case {
    std::size_t from;
    // Counts gaps between rows as they are before the move: 0 lies above the first row and 4 below
    // the last of four. Moving row 0 to gap 2 therefore leaves it at row 1, since taking it out
    // shifts the rows below up by one.
    std::size_t to;
    Strings order;
  };
  const std::vector<Case> cases = {
      {0, 2, {"b", "a", "c", "d"}},                                // downwards: the gap after "b"
      {0, 4, {"b", "c", "d", "a"}},                                // to the end
      {3, 1, {"a", "d", "b", "c"}},                                // upwards
      {2, 0, {"c", "a", "b", "d"}}, {1, 1, {"a", "b", "c", "d"}},  // its own gaps
      {1, 2, {"a", "b", "c", "d"}}, {4, 0, {"a", "b", "c", "d"}},  // out of range
      {0, 5, {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    IndexListModel model(items);
    model.move(c.from, c.to);
    EXPECT_EQ(ids(model), c.order) << c.from << " → " << c.to;
  }

  IndexListModel filtered(items);
  // While a filter is active, the gaps on screen need not match those in entries(), so the move is
  // refused.
  filtered.setSearchText("a");
  filtered.move(0, 4);
  filtered.clearFilters();
  // This filter hides nothing, as all four entries are unticked, yet moving is still refused: what
  // counts is that a filter is set.
  filtered.setCheckFilter(CheckFilter::unticked);
  filtered.move(0, 4);
  EXPECT_EQ(ids(filtered), (Strings{"a", "b", "c", "d"}));
}

TEST(IndexListModelTest, SortByEachKey) {
  // " Banana", "apple" and " alpha" sort as expected only if case and leading spaces are ignored.
  // The empty date comes first when ascending, and the null count falls between -2 and 3, as zero
  // would.
  const std::vector<Json> items = {
      Json::object(),
      Json{{"id", "b"},
           {"title", " Banana"},
           {"check", true},
           {"date", "2024-05-01"},
           {"count", 3},
           {"label", "Zeta"}},
      Json{{"id", "a"}, {"title", "apple"}, {"date", ""}, {"count", nullptr}, {"label", " alpha"}},
      Json{{"id", "c"},
           {"title", "Cherry"},
           {"check", false},
           {"date", "2023-12-31"},
           {"count", -2},
           {"label", "Мир"}},
  };
  struct Case {
    IndexSortKey key;
    bool ascending;
    Strings order;
  };
  const std::vector<Case> cases = {
      {IndexSortKey::title, true, {"a", "b", "c"}}, {IndexSortKey::title, false, {"c", "b", "a"}},
      {IndexSortKey::date, true, {"a", "c", "b"}},  {IndexSortKey::date, false, {"b", "c", "a"}},
      {IndexSortKey::count, true, {"c", "a", "b"}}, {IndexSortKey::count, false, {"b", "a", "c"}},
      {IndexSortKey::label, true, {"a", "b", "c"}}, {IndexSortKey::label, false, {"c", "b", "a"}},
  };
  for (const Case& c : cases) {
    IndexListModel model(items);
    model.sort(c.key, c.ascending);
    EXPECT_EQ(ids(model), c.order) << static_cast<int>(c.key) << " " << c.ascending;
  }

  IndexListModel model(items);
  // "a" has no check and "c" has false, so both are unticked; only the place of the ticked "b" is
  // tested.
  model.sort(IndexSortKey::check, true);
  EXPECT_EQ(model.entries().back()["id"], "b");
  model.sort(IndexSortKey::check, false);
  EXPECT_EQ(model.entries().front()["id"], "b");
}

TEST(IndexListModelTest, RemoveCheckedAndAll) {
  // The first object is the settings, so its check is no tick. The 1 in "c" is not a boolean true,
  // so that entry survives removeChecked.
  IndexListModel model({Json{{"check", true}}, entry("a", "A", true), entry("b", "B"),
                        Json{{"id", "c"}, {"check", 1}}, entry("d", "D", true)});
  EXPECT_TRUE(model.hasChecked());
  model.removeChecked();
  EXPECT_EQ(ids(model), (Strings{"b", "c"}));
  EXPECT_FALSE(model.hasChecked());
  model.removeAll();
  EXPECT_TRUE(model.entries().empty());
  // removeAll empties the entries but keeps the settings.
  EXPECT_TRUE(model.shown("check"));
}

TEST(IndexListModelTest, ExportHoldsOnlyShownEntries) {
  IndexListModel model(
      {Json::object(), Json{{"id", "a"}, {"title", "A"}, {"x", 1}}, entry("b", "B", true)});
  // "b" is ticked and left out of the export, while "a" is written whole, including "x", which is
  // not a shown field.
  model.setCheckFilter(CheckFilter::unticked);
  EXPECT_EQ(model.exportShown(), std::optional<std::string>(R"([{"id":"a","title":"A","x":1}])"));
  model.setSearchText("nothing");
  // With nothing to export the result is nullopt, not the text of an empty array.
  EXPECT_EQ(model.exportShown(), std::nullopt);
  EXPECT_EQ(IndexListModel().exportShown(), std::nullopt);
}

TEST(IndexListModelTest, ParseImportJsonSortsOutPastes) {
  struct Case {
    std::string text;
    std::string errorKey;
    std::size_t entries;
  };
  // Blank text, a wrong top-level type and unusable contents each have their own key. One element
  // that is not an object fails the whole paste, so no entries are returned. Ten thousand nested
  // brackets must also end in an error, balanced or not. An empty array is accepted.
  const std::vector<Case> cases = {
      {"", "doc.importEmpty", 0},
      {"  \n\t", "doc.importEmpty", 0},
      {"{}", "doc.importNotArray", 0},
      {"\"text\"", "doc.importNotArray", 0},
      {"[1, 2]", "doc.importError", 0},
      {R"([{"id":"a"}, 2])", "doc.importError", 0},
      {"[", "doc.importError", 0},
      {"[{}] x", "doc.importError", 0},
      {"[\"\xff\"]", "doc.importError", 0},
      {std::string(10000, '['), "doc.importError", 0},
      {std::string(10000, '[') + std::string(10000, ']'), "doc.importError", 0},
      {"[]", "", 0},
      {" [{}] ", "", 1},
      {R"([{"id":""},{"id":"k","title":"T"}])", "", 2},
  };
  for (const Case& c : cases) {
    const ImportResult result = parseImportJson(c.text);
    // The nested cases run to 20000 characters and would swamp a failure message.
    const std::string shortText = c.text.substr(0, 20);
    EXPECT_EQ(result.errorKey, c.errorKey) << shortText;
    EXPECT_EQ(result.ok(), c.errorKey.empty()) << shortText;
    EXPECT_EQ(result.entries.size(), c.entries) << shortText;
    // A reason is given exactly when the key is "doc.importError"; the other results leave it
    // empty.
    EXPECT_EQ(result.errorKey == "doc.importError", !result.reason.empty()) << shortText;
  }
  // The reason tells valid JSON with a wrong element apart from text that does not parse.
  EXPECT_EQ(parseImportJson("[1]").reason, "doc.importNotObject");
  for (const char* text : {"[", "[{}] x", "[\"\xff\"]"})
    EXPECT_EQ(parseImportJson(text).reason, "doc.importNotJson") << text;
}

TEST(IndexListModelTest, AppendImportedGivesMissingIds) {
  IndexListModel model({Json::object(), entry("a", "A")});
  // The imported entries follow "a" as rows 1 to 4. A missing, empty or null id is replaced, while
  // "k" keeps its own.
  model.appendImported(parseImportJson(R"([{},{"id":""},{"id":"k","n":1},{"id":null}])").entries);
  const auto& e = model.entries();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0]["id"], "a");
  EXPECT_EQ(e[3], (Json{{"id", "k"}, {"n", 1}}));
  // A set drops duplicates, so a size of three proves the new ids differ from one another.
  const std::set<std::string> fresh = {e[1]["id"], e[2]["id"], e[4]["id"]};
  EXPECT_EQ(fresh.size(), 3u);
  EXPECT_FALSE(fresh.contains(""));

  // Replacing does not add an id by itself. ensureId returns true only when it had to give one, so
  // the second call returns false, as does the call for row 5, past the last row 4.
  model.replaceEntry(0, Json{{"title", "no id"}});
  EXPECT_TRUE(model.ensureId(0));
  EXPECT_FALSE(model.entries()[0]["id"].get<std::string>().empty());
  EXPECT_FALSE(model.ensureId(0));
  EXPECT_FALSE(model.ensureId(5));
}

TEST(IndexListModelTest, IdsAreDistinctEvenUnderAFrozenClock) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i)
    seen.insert(newIndexEntryId());
  EXPECT_EQ(seen.size(), 1000u);

  // The clock now stands still. The part before the dash must still differ for each id, so it
  // cannot be the bare time, and the ids must not repeat any from the first batch either.
  ManualScheduler scheduler(1740824430123456);
  ScopedScheduler scoped(scheduler);
  std::set<std::string> timeParts;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = newIndexEntryId();
    EXPECT_TRUE(seen.insert(id).second) << id;
    timeParts.insert(id.substr(0, id.find('-')));
  }
  EXPECT_EQ(timeParts.size(), 1000u);
}

TEST(IndexListModelTest, IndexConfigReadsTolerantlyAndWritesThrough) {
  // Every member but the link and the date has a type other than the one its reader wants. Text
  // readers turn 7 into "7", true into "true" and null into empty text, while the check "yes"
  // reads as false and the count "12" as 0.
  Json e{{"id", 7},       {"title", nullptr},    {"check", "yes"},      {"label", true},
         {"count", "12"}, {"link", "https://x"}, {"date", "2024-01-02"}};
  // The config works on this very object, as the later check of e["title"] shows, so e must
  // outlive it.
  IndexConfig config(e);
  EXPECT_EQ(config.id(), "7");
  EXPECT_EQ(config.title(), "");
  EXPECT_EQ(config.description(), "");
  EXPECT_EQ(config.label(), "true");
  EXPECT_EQ(config.date(), "2024-01-02");
  EXPECT_EQ(config.link(), "https://x");
  EXPECT_FALSE(config.check());
  EXPECT_EQ(config.count(), 0);

  config.setValue("check", true);
  config.setValue("count", 4);
  config.setValue("title", "T");
  EXPECT_TRUE(config.check());
  EXPECT_EQ(config.count(), 4);
  EXPECT_EQ(e["title"], "T");
  EXPECT_EQ(config.toJson(), e);
}

TEST(IndexListModelTest, FormWidthsFollowTheWindow) {
  struct Case {
    double width;
    int check;
    int count;
    int date;
  };
  // Each limit belongs to the wider step: 399.9 still gets the narrowest widths and 400 the next,
  // and the same holds at 480 and 768.
  const std::vector<Case> cases = {
      {0, 32, 70, 94},    {399.9, 32, 70, 94},  {400, 38, 65, 90},  {479, 38, 65, 90},
      {480, 40, 75, 100}, {767.5, 40, 75, 100}, {768, 44, 85, 120}, {2000, 44, 85, 120},
  };
  for (const Case& c : cases) {
    const IndexFormWidths w = indexFormWidths(c.width);
    EXPECT_EQ(w.check, c.check) << c.width;
    EXPECT_EQ(w.count, c.count) << c.width;
    EXPECT_EQ(w.date, c.date) << c.width;
  }
}

}  // namespace
}  // namespace zorv
