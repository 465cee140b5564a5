/*
 * Follows a document filter from its stored JSON text through its state holder to the queries made
 * from it. The first tests cover the record: writing, tolerant reading, copying and the sort
 * tables. Then DocFilterCubit runs on a settings box and a manual scheduler, which shows when a
 * change is published and when it is written. Last, records are put into a database and drop
 * filters run both over its index and through DropQueryCache, which must agree on content and
 * order.
 */
#include "notes/doc_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json.h"
#include "notes/doc_cache.h"
#include "notes/doc_filter_cubit.h"
#include "notes/doc_queries.h"
#include "notes/drop_query_cache.h"
#include "notes/group_docs_keys.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "storage/areas_cubit.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/settings_box.h"
#include "support/temp_dir.h"

namespace zorv {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// DocFilter, outside the unnamed one. Failed comparisons then print the filter as JSON.
void PrintTo(const DocFilter& filter, std::ostream* out) {
  *out << filter.toString();
}

namespace {

using Ids = std::vector<std::string>;

// ---------- the record and its stored form ----------

TEST(DocFilterTest, StoredFormHasEveryKeyInOrderAndReadsBack) {
  // Each field gets a value other than its default, so one that is not written or not read back
  // shows up in the comparison.
  DocFilter filter;
  filter.area = "work";
  filter.isOccurred = false;
  filter.isTrash = true;
  filter.isSearch = true;
  filter.filterMode = FilterMode::tags;
  filter.searchText = "Два слова";
  filter.tags = {"b", "a"};
  filter.sortField = SortField::occurredOn;
  filter.sortAsc = true;

  // Text is compared, so the order of the keys counts too, and Cyrillic letters are written as
  // they are and not as escapes.
  EXPECT_EQ(filter.toString(),
            R"({"area":"work","isOccurred":false,"isTrash":true,"isSearch":true,)"
            R"("filterMode":"tags","searchText":"Два слова","tags":["b","a"],)"
            R"("sortField":"occurredOn","sortAsc":true})");
  DocFilter read = filter;
  read.tags = {"a", "b"};  // tags read back normalised
  // The fallback area "other" is not used, because the text names an area.
  EXPECT_EQ(DocFilter::fromString(filter.toString(), "other"), read);

  // Unset optionals are written as null and not left out, so the keys are the same as for the full
  // filter above.
  EXPECT_EQ(DocFilter{}.toString(),
            R"({"area":"","isOccurred":null,"isTrash":false,"isSearch":false,"filterMode":null,)"
            R"("searchText":"","tags":[],"sortField":"updatedAt","sortAsc":false})");
}

// Text that cannot be parsed, or that is no object, gives the defaults as a whole. Within an
// object an unusable value falls back to the default of its own field. An area is lower-cased, and
// a number is taken as its text. A null area falls back to the given one, but an empty string is
// kept.
TEST(DocFilterTest, ReadingIsTolerant) {
  DocFilter defaults;
  defaults.area = "first";
  struct Case {
    std::optional<std::string> stored;
    DocFilter expected;
  };
  // Starts from the defaults, so a case names only the fields it expects to differ and still
  // checks the rest.
  const auto with = [&](auto change) {
    DocFilter filter = defaults;
    change(filter);
    return filter;
  };
  const std::vector<Case> cases = {
      {std::nullopt, defaults},
      {"", defaults},
      {"{\"area\":\"work\"", defaults},
      {"[\"work\"]", defaults},
      {"\"\\ud800\"", defaults},
      {R"({"area":null,"unknown":1})", defaults},
      {R"({"area":"ÄRBEIT"})", with([](DocFilter& f) { f.area = "ärbeit"; })},
      {R"({"area":5})", with([](DocFilter& f) { f.area = "5"; })},
      {R"({"area":""})", with([](DocFilter& f) { f.area = ""; })},
      {R"({"sortField":"Title","sortAsc":"true"})", defaults},
      {R"({"sortField":3})", defaults},
      {R"({"sortField":"createdAt","sortAsc":true})", with([](DocFilter& f) {
         // Field names match exactly: "createdAt" is accepted, while "Title" with a capital in an
         // earlier case is not.
         f.sortField = SortField::createdAt;
         f.sortAsc = true;
       })},
      {R"({"filterMode":"search"})", with([](DocFilter& f) { f.filterMode = FilterMode::search; })},
      {R"({"filterMode":"Tags"})", defaults},
      {R"({"isOccurred":"yes","isTrash":1,"isSearch":null,"searchText":7})", defaults},
      {R"({"isOccurred":true,"searchText":"  Hi "})", with([](DocFilter& f) {
         // Only a real boolean counts; "yes" and 1 in the case before are ignored. The search text
         // keeps its outer spaces.
         f.isOccurred = true;
         f.searchText = "  Hi ";
       })},
      {R"({"tags":"idea"})", defaults},
      {R"({"tags":{"a":1}})", defaults},
      {R"({"tags":["Work Plan","idea","idea"]})", with([](DocFilter& f) {
         // Tags are lower-cased, a space becomes an underscore and duplicates merge, so three
         // stored tags become two.
         f.tags = {"idea", "work_plan"};
       })},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DocFilter::fromString(c.stored, "first"), c.expected) << c.stored.value_or("(none)");
}

TEST(DocFilterTest, CopyNeverChangesTheDateConditionOrTheFilterMode) {
  DocFilter filter;
  filter.isOccurred = true;
  filter.filterMode = FilterMode::search;
  // Designated initialisers must follow the order in which the members are declared, so these
  // lines cannot be rearranged freely. The date condition and the filter mode are not among them
  // and have to come through from the original.
  const DocFilter copy = filter.copyWith({.area = "home",
                                          .isSearch = true,
                                          .isTrash = true,
                                          .searchText = "x",
                                          .sortAsc = true,
                                          .sortField = SortField::title,
                                          .tags = TextSet{"t"}});
  EXPECT_EQ(copy.isOccurred, true);
  EXPECT_EQ(copy.filterMode, FilterMode::search);
  EXPECT_EQ(copy.area, "home");
  EXPECT_EQ(copy.sortField, SortField::title);
  EXPECT_EQ(copy.tags, TextSet{"t"});
}

TEST(DocFilterTest, SortTables) {
  using enum SortField;
  // The order counts: field by field, each ascending before descending. With true, getSorting
  // offers only the date, in the same two directions.
  const std::vector<Sorting> expected = {{title, true},      {title, false},    {createdAt, true},
                                         {createdAt, false}, {updatedAt, true}, {updatedAt, false}};
  EXPECT_EQ(sorting(), expected);
  EXPECT_EQ(getSorting(false), expected);
  const std::vector<Sorting> occurred = {{occurredOn, true}, {occurredOn, false}};
  EXPECT_EQ(sortingOccurred(), occurred);
  EXPECT_EQ(getSorting(true), occurred);
}

// ---------- the state holder ----------

class DocFilterCubitTest : public ::testing::Test {
 protected:
  void SetUp() override { reopen(); }
  // Lines written to the box after its header: one per saved value.
  std::size_t boxLines() const {
    std::ifstream file(dir_ / "zorvapp_app.db");
    // A missing or empty file counts zero lines, and the test before the subtraction keeps the
    // unsigned value from wrapping around.
    const auto lines = static_cast<std::size_t>(
        std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n'));
    return lines > 0 ? lines - 1 : 0;
  }
  void reopen() {
    // The old box has to go before the same file is opened again; the assignment alone would open
    // the new one first. areas_ is then rebuilt on the new box.
    box_.reset();
    box_ = SettingsBox::open(dir_ / "zorvapp_app.db", std::make_shared<PlainLineCodec>());
    areas_ = std::make_unique<AreasCubit>(*box_);
  }
  // Reads the box and not a cubit, so it shows what a restart would find. The fallback "-" gives
  // away a stored text without an area.
  std::optional<DocFilter> saved() const {
    const auto text = box_->get(DocFilter::kSettingsKey);
    if (!text)
      return std::nullopt;
    return DocFilter::fromString(*text, "-");
  }

  // Declared first, the scheduler and the directory outlive the box, and the box outlives the
  // cubit built on it.
  ManualScheduler scheduler_;
  ScopedScheduler scoped_{scheduler_};
  testing::TempDir dir_;
  std::unique_ptr<SettingsBox> box_;
  std::unique_ptr<AreasCubit> areas_;
};

TEST_F(DocFilterCubitTest, NothingStoredShowsTheFirstKnownAreaAndTheDefaults) {
  {
    DocFilterCubit cubit(*box_, *areas_);
    EXPECT_EQ(cubit.state().area, "area");  // no area known yet: the default one
  }
  // The list is given out of order: the filter must start with aaa, not with the first area
  // entered.
  areas_->setList({"zoo", "aaa"});
  DocFilterCubit cubit(*box_, *areas_);
  DocFilter expected;
  expected.area = "aaa";
  EXPECT_EQ(cubit.state(), expected);
  EXPECT_EQ(saved(), std::nullopt);  // reading saves nothing
}

TEST_F(DocFilterCubitTest, DamagedStoredTextReadsLikeAMissingOne) {
  // The text breaks off in the middle of true. The readable area before the break must not be
  // taken over either.
  box_->put(DocFilter::kSettingsKey, "{\"area\": \"work\", \"isTrash\": tr");
  DocFilterCubit cubit(*box_, *areas_);
  DocFilter expected;
  expected.area = "area";
  EXPECT_EQ(cubit.state(), expected);
}

TEST_F(DocFilterCubitTest, ChangesArePublishedAtOnceAndSavedOnceTheyPause) {
  // A cubit that comes and goes without a change, to show that its end alone writes nothing.
  const DocFilter initial = [&] {
    DocFilterCubit cubit(*box_, *areas_);
    return cubit.state();
  }();
  EXPECT_EQ(saved(), std::nullopt);  // nothing changed: nothing to save at the end either
  {
    DocFilterCubit cubit(*box_, *areas_);
    int published = 0;
    auto subscription = cubit.listen([&](const DocFilter&) { ++published; });
    const std::size_t linesBefore = boxLines();

    // The area is lower-cased, also beyond ASCII, and its space is kept.
    cubit.setArea("WoRk Ärea");
    EXPECT_EQ(cubit.state().area, "work ärea");
    cubit.toggleTrash();
    EXPECT_TRUE(cubit.state().isTrash);
    cubit.setTags({"idea", "plan"});
    EXPECT_EQ(cubit.state().tags, (TextSet{"idea", "plan"}));
    // Ascending here, so the toggle that follows has to end in descending.
    cubit.setSort(SortField::title, true);
    cubit.toggleSortOrder();
    EXPECT_EQ(cubit.state().sortField, SortField::title);
    EXPECT_FALSE(cubit.state().sortAsc);
    cubit.toggleSearch();
    // Each change starts the wait anew. The three steps add up to one and a half delays, yet a
    // full delay has not passed since the last change, so nothing is written.
    for (const char* typed : {"  Д", "  Дв", "  Два  "}) {
      cubit.setSearchText(typed);
      scheduler_.advance(DocFilterCubit::kSaveDelay / 2);
    }
    // Six single changes and three texts make nine: each is published on its own.
    EXPECT_EQ(published, 9);
    EXPECT_EQ(cubit.state().searchText, "  Два  ");  // raw, as typed
    EXPECT_EQ(saved(), std::nullopt);                // still typing
    EXPECT_EQ(boxLines(), linesBefore);

    // This is the second half of the delay after the last text, so the wait ends here.
    scheduler_.advance(DocFilterCubit::kSaveDelay / 2);
    EXPECT_EQ(saved(), cubit.state());
    EXPECT_EQ(boxLines(), linesBefore + 1);  // the whole burst is one write
    // No timer may be left that would write again.
    scheduler_.advance(DocFilterCubit::kSaveDelay * 4);
    EXPECT_EQ(boxLines(), linesBefore + 1);

    // A change that has not waited long enough is saved when the cubit goes.
    cubit.setSearchText("Два");
    // The cubit still lives and the delay still runs, so the box holds the previous text.
    EXPECT_EQ(saved()->searchText, "  Два  ");
  }
  EXPECT_EQ(saved()->searchText, "Два");
  EXPECT_NE(*saved(), initial);

  // A restart restores the open search with its text.
  const DocFilter before = *saved();
  reopen();
  EXPECT_EQ(DocFilterCubit(*box_, *areas_).state(), before);
}

TEST_F(DocFilterCubitTest, FlushSavesAWaitingChangeOnlyOnce) {
  DocFilterCubit cubit(*box_, *areas_);
  cubit.setSearchText("plan");
  // Counted after the change and before the flush, so the difference is what the flush itself
  // writes.
  const std::size_t lines = boxLines();
  cubit.flush();
  EXPECT_EQ(saved(), cubit.state());
  EXPECT_EQ(boxLines(), lines + 1);
  // Nothing waits any more, so neither a second flush nor the passing of the delay writes a line.
  cubit.flush();
  scheduler_.advance(DocFilterCubit::kSaveDelay * 2);
  EXPECT_EQ(boxLines(), lines + 1);
}

// There are two ways to close the search, toggling it off and clearSearch. Both must empty the
// text, or it would go on filtering while the search is closed.
TEST_F(DocFilterCubitTest, ClosingTheSearchClearsItsText) {
  DocFilterCubit cubit(*box_, *areas_);
  cubit.toggleSearch();
  cubit.setSearchText("plan");
  cubit.toggleSearch();
  EXPECT_FALSE(cubit.state().isSearch);
  EXPECT_EQ(cubit.state().searchText, "");
  cubit.toggleSearch();
  cubit.setSearchText("plan");
  cubit.clearSearch();
  EXPECT_FALSE(cubit.state().isSearch);
  EXPECT_EQ(cubit.state().searchText, "");
  scheduler_.advance(DocFilterCubit::kSaveDelay);
  EXPECT_EQ(saved(), cubit.state());
}

TEST_F(DocFilterCubitTest, ToggleOccurredCyclesAndResetsTheSort) {
  DocFilterCubit cubit(*box_, *areas_);
  // No step below expects this sort, so the first step proves that both field and direction are
  // reset.
  cubit.setSort(SortField::title, true);
  struct Step {
    std::optional<bool> isOccurred;
    SortField sortField;
  };
  // The condition cycles from none to with a date, without a date and back to none. Only the step
  // with a date sorts by occurredOn.
  for (const Step& step : {Step{true, SortField::occurredOn}, Step{false, SortField::updatedAt},
                           Step{std::nullopt, SortField::updatedAt}}) {
    cubit.toggleOccurred();
    EXPECT_EQ(cubit.state().isOccurred, step.isOccurred);
    EXPECT_EQ(cubit.state().sortField, step.sortField);
    EXPECT_FALSE(cubit.state().sortAsc);
    scheduler_.advance(DocFilterCubit::kSaveDelay);
    EXPECT_EQ(saved(), cubit.state());
  }
}

TEST_F(DocFilterCubitTest, ShowAllDropsEveryNarrowingButKeepsTrashAndSort) {
  DocFilterCubit cubit(*box_, *areas_);
  cubit.setArea("work");
  cubit.setSort(SortField::title, true);
  cubit.showAll();
  EXPECT_FALSE(cubit.state().narrows());
  EXPECT_EQ(cubit.state().sortField, SortField::title);  // no date condition to undo

  cubit.toggleTrash();
  cubit.toggleSearch();
  cubit.setArea("work");
  cubit.setTags({"idea"});
  cubit.setSearchText("plan");
  // This also moves the sort to occurredOn, which showAll has to undo together with the condition.
  cubit.toggleOccurred();
  ASSERT_TRUE(cubit.state().narrows());
  cubit.showAll();
  const DocFilter& shown = cubit.state();
  EXPECT_FALSE(shown.narrows());
  EXPECT_EQ(shown.area, "");
  EXPECT_TRUE(shown.tags.empty());
  EXPECT_EQ(shown.isOccurred, std::nullopt);
  EXPECT_EQ(shown.searchText, "");
  EXPECT_EQ(shown.sortField, SortField::updatedAt);
  EXPECT_TRUE(shown.isTrash);
  // The search stays open with its text cleared, since an open search without text narrows
  // nothing.
  EXPECT_TRUE(shown.isSearch);
  scheduler_.advance(DocFilterCubit::kSaveDelay);
  EXPECT_EQ(saved(), cubit.state());
}

TEST(DocFilterTest, NarrowsWhenAnyConditionLeavesDocumentsOut) {
  struct Case {
    const char* name;
    void (*edit)(DocFilter&);
    bool narrows;
  };
  // Sort and trash choose the order and which set is shown, and do not count as narrowing. Nor
  // does an open search before a text is typed.
  const std::vector<Case> cases = {
      {"nothing", [](DocFilter&) {}, false},
      {"open search without text", [](DocFilter& f) { f.isSearch = true; }, false},
      {"sort and trash", [](DocFilter& f) { f.sortAsc = f.isTrash = true; }, false},
      {"area", [](DocFilter& f) { f.area = "work"; }, true},
      {"tag", [](DocFilter& f) { f.tags = TextSet{"idea"}; }, true},
      {"without a date", [](DocFilter& f) { f.isOccurred = false; }, true},
      {"date in the trash, which ignores it",
       [](DocFilter& f) {
         // The trash query skips the date condition, so the two together leave nothing out.
         f.isOccurred = true;
         f.isTrash = true;
       },
       false},
      {"search text", [](DocFilter& f) { f.searchText = "plan"; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DocFilter filter;
    c.edit(filter);
    EXPECT_EQ(filter.narrows(), c.narrows);
  }
}

// ---------- the queries ----------

constexpr const char* kTime = "2025-01-01 00:00:00.000Z";

// A stored drop of the area "work" with the given fields replaced.
Json storedDoc(const std::string& id, const Json& fields = Json::object()) {
  // The defaults are neither trashed nor dated, so a test adds just what it is about. The times
  // are the same in each record, which leaves the identifier to decide the order unless a test
  // sets them.
  Json record = {{"id", id},
                 {"area", "work"},
                 {"title", ""},
                 {"createdAt", kTime},
                 {"updatedAt", kTime},
                 {"deletedAt", nullptr},
                 {"tags", Json::array()},
                 {"options", {{"readonly", false}, {"blur", false}, {"hideTitle", false}}},
                 {"occurredOn", nullptr},
                 {"label", nullptr},
                 {"body", Json::array({{{"insert", "\n"}}})},
                 {"flows", Json::object()},
                 {"type", "text"},
                 {"readIn", Json::array()}};
  // A given value replaces the whole default, also for options and body; nothing is merged.
  for (const auto& [key, value] : fields.items())
    record[key] = value;
  return record;
}

Json delta(const std::string& text) {
  // The line break is an insert of its own with attributes, so the body has two operations and not
  // one.
  return Json::array({{{"insert", text}}, {{"insert", "\n"}, {"attributes", {{"header", 1}}}}});
}

DocFilter filterOf(const std::string& area, const std::function<void(DocFilter&)>& change = {}) {
  DocFilter filter;
  filter.area = area;
  // The default is an empty std::function, which would throw if it were called.
  if (change)
    change(filter);
  return filter;
}

class DocQueriesTest : public ::testing::Test {
 protected:
  void put(const std::string& id, const Json& fields = Json::object()) {
    db_->put("drops", id, storedDoc(id, fields));
  }
  // The keys come back in the order the finder asks for, and the tests compare that order too.
  Ids find(const Finder& finder, const char* store = "drops") const {
    return db_->findKeys(store, finder);
  }

  testing::TempDir dir_;
  std::unique_ptr<Database> db_ = Database::open(
      dir_ / "zorvapp_docs.db", std::make_shared<PlainLineCodec>(), {"drops", "flows"});
};

// Every drop query runs once over the engine's index and once over the list's caches; both
// must give the same drops.
class DropQueriesTest : public DocQueriesTest, public ::testing::WithParamInterface<bool> {
 protected:
  Ids drops(const DocFilter& filter) {
    // False asks the database with a finder; true asks the caches, whose drops are reduced to ids
    // so that one expectation serves both.
    if (!GetParam())
      return find(getDropDbFilter(filter));
    Ids ids;
    for (const auto& drop : cache_.find(*db_, "drops", filter))
      ids.push_back(drop->id);
    return ids;
  }
  Ids search(const std::string& text) {
    return drops(filterOf("work", [&](DocFilter& f) { f.searchText = text; }));
  }

  // Kept for the whole test, so later queries meet what earlier ones cached and would show it if
  // it were out of date.
  DropQueryCache cache_;
};

TEST_P(DropQueriesTest, DropListSortsWithNullsAndTiesAsTheListShowsThem) {
  // d2 carries microseconds in the same millisecond as d1 and d3, so it comes first.
  put("d1", {{"title", "beta"},
             {"createdAt", "2024-12-30 09:00:00.000Z"},
             {"updatedAt", "2025-01-01 10:00:00.123Z"}});
  // Compared as text, the digit 4 after .123 stands below the Z that ends the other two times.
  put("d2", {{"title", "Beta"},
             {"createdAt", "2025-01-01 09:00:00.000Z"},
             {"updatedAt", "2025-01-01 10:00:00.123456Z"},
             {"occurredOn", "2025-05-01"}});
  put("d3", {{"title", "alpha"},
             {"createdAt", "2025-01-01 09:00:00.000Z"},
             {"updatedAt", "2025-01-01 10:00:00.123Z"},
             {"occurredOn", "2024-01-01"}});
  // A missing title sorts below the others: first ascending and last descending.
  put("d4", {{"title", nullptr},
             {"createdAt", "2024-12-31 23:00:00.000Z"},
             {"updatedAt", "2025-01-02 08:00:00.000Z"}});
  // Two drops that stay out of the lists for "work": this one belongs to another area, the next
  // one is in the trash.
  put("d5", {{"area", "home"}});
  put("d6", {{"deletedAt", kTime}});

  struct Case {
    SortField field;
    bool asc;
    Ids expected;
  };
  // Descending is not ascending read backwards: d2 and d3 share their createdAt and stand in
  // identifier order both ways. The same holds for d1 and d4, which have no occurredOn.
  const std::vector<Case> cases = {
      {SortField::title, true, {"d4", "d2", "d3", "d1"}},  // case-sensitive: "B" < "a"
      {SortField::title, false, {"d1", "d3", "d2", "d4"}},
      {SortField::createdAt, true, {"d1", "d4", "d2", "d3"}},
      {SortField::createdAt, false, {"d2", "d3", "d4", "d1"}},  // ties keep identifier order
      {SortField::updatedAt, true, {"d2", "d1", "d3", "d4"}},
      {SortField::updatedAt, false, {"d4", "d1", "d3", "d2"}},
      {SortField::occurredOn, true, {"d1", "d4", "d3", "d2"}},   // no date first ascending
      {SortField::occurredOn, false, {"d2", "d3", "d1", "d4"}},  // and last descending
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drops(filterOf("work",
                             [&](DocFilter& f) {
                               f.sortField = c.field;
                               f.sortAsc = c.asc;
                             })),
              c.expected)
        << sortFieldName(c.field) << (c.asc ? " ascending" : " descending");
  }

  // The default sort applies here, updatedAt descending, hence d3 before d2.
  EXPECT_EQ(drops(filterOf("work", [](DocFilter& f) { f.isOccurred = true; })), (Ids{"d3", "d2"}));
  EXPECT_EQ(drops(filterOf("work", [](DocFilter& f) { f.isOccurred = false; })), (Ids{"d4", "d1"}));
  // An empty area takes in d5 from "home", the oldest by updatedAt. The trashed d6 stays out.
  EXPECT_EQ(drops(filterOf("", [](DocFilter& f) { f.sortAsc = true; })),
            (Ids{"d5", "d2", "d1", "d3", "d4"}));
}

TEST_P(DropQueriesTest, TrashIsNewestDeletionFirstWithoutDateConditionButWithAreaTagsAndSearch) {
  put("d1", {{"deletedAt", "2025-03-01 10:00:00.000Z"}, {"title", "a plan"}, {"tags", {"x"}}});
  put("d2", {{"deletedAt", "2025-03-02 10:00:00.000Z"}, {"occurredOn", "2025-01-01"}});
  put("d3", {{"deletedAt", "2025-03-03 10:00:00.000Z"}, {"area", "home"}});
  put("d4", {{"title", "a plan"}, {"tags", {"x"}}});

  // The filter asks for drops without a date and for titles ascending, and both are ignored. d2
  // has a date and still appears, before d1 because it was deleted a day later. d4 is not in the
  // trash.
  EXPECT_EQ(drops(filterOf("work",
                           [](DocFilter& f) {
                             f.isTrash = true;
                             f.isOccurred = false;
                             f.sortField = SortField::title;
                             f.sortAsc = true;
                           })),
            (Ids{"d2", "d1"}));
  EXPECT_EQ(drops(filterOf("", [](DocFilter& f) { f.isTrash = true; })), (Ids{"d3", "d2", "d1"}));
  EXPECT_EQ(drops(filterOf("work",
                           [](DocFilter& f) {
                             f.isTrash = true;
                             f.tags = {"x"};
                           })),
            (Ids{"d1"}));
  // The search works in the trash as it does outside it, without regard to case.
  EXPECT_EQ(drops(filterOf("work",
                           [](DocFilter& f) {
                             f.isTrash = true;
                             f.searchText = "Plan";
                           })),
            (Ids{"d1"}));
}

TEST_P(DropQueriesTest, ADocumentMustCarryEveryTagOfTheFilter) {
  put("d1", {{"tags", {"a"}}});
  put("d2", {{"tags", {"b", "c", "a"}}});
  put("d3", {{"tags", {"a", 5, "b"}}});  // not indexed as a text list, still a list
  put("d4", {{"tags", "a b"}});
  put("d5", {{"tags", nullptr}});
  // The order of tags within a record does not matter. The string "a b" is no list and matches no
  // tag, and neither does null.
  EXPECT_EQ(drops(filterOf("work", [](DocFilter& f) { f.tags = {"a", "b"}; })), (Ids{"d2", "d3"}));
  // Odd tags keep a drop out of a tag filter only; without one all five are listed.
  EXPECT_EQ(drops(filterOf("work")).size(), 5u);
}

// The typed text and the drop's text both lose white space and case before they are compared.
// "meeting notes" becomes "meetingnotes" and is found in "Meeting\nnotes".
TEST_P(DropQueriesTest, TitleAndBodyMatchWithoutWhiteSpaceAndCase) {
  put("d1", {{"title", "Shopping List"}, {"body", delta("buy milk")}});
  put("d2", {{"title", "shopping-list"}});
  put("d3", {{"title", "Other"}, {"body", delta("Meeting\nnotes about ЗАМЕТКА\t")}});
  put("d4", {{"title", "Shopping list"}, {"deletedAt", kTime}});

  struct Case {
    std::string text;
    Ids expected;
  };
  // A drop matches through its title or its body. d4 would match "shopping" as well, but it is in
  // the trash.
  const std::vector<Case> cases = {
      {"shopping list", {"d1"}},  // the hyphen prevents a match
      {"SHOPPINGLIST", {"d1"}},
      {"shopping", {"d1", "d2"}},
      {"Milk", {"d1"}},
      {"meeting notes", {"d3"}},  // across the line break
      {"заметка", {"d3"}},
      {"nothing", {}},
      {" \t\n ", {"d1", "d2", "d3"}},  // only white space adds no condition
  };
  for (int pass = 0; pass < 2; ++pass) {  // the second pass runs on filled caches
    for (const Case& c : cases)
      EXPECT_EQ(search(c.text), c.expected) << '"' << c.text << "\" pass " << pass;
  }
}

TEST_P(DropQueriesTest, FollowsRecordChangesAndRemovals) {
  put("d1", {{"title", "Plan"}, {"body", delta("buy milk")}});
  put("d2", {{"title", "Plan B"}});
  EXPECT_EQ(search("milk"), (Ids{"d1"}));

  // Only the body changes and updatedAt stays the same, so a cache that looked at the time alone
  // would go on finding "milk".
  put("d1", {{"title", "Plan"}, {"body", delta("buy bread")}});
  EXPECT_EQ(search("milk"), Ids{});
  EXPECT_EQ(search("bread"), (Ids{"d1"}));

  EXPECT_EQ(search("plan"), (Ids{"d1", "d2"}));
  // The later updatedAt brings d2 to the front, while its title still matches.
  put("d2", {{"title", "Plan B"}, {"updatedAt", "2025-06-01 00:00:00.000Z"}});
  put("d15", {{"title", "Plan C"}});  // a new key between two known ones
  EXPECT_EQ(search("plan"), (Ids{"d2", "d1", "d15"}));

  db_->remove("drops", "d1");
  EXPECT_EQ(search("plan"), (Ids{"d2", "d15"}));
  // Two drops remain, hence two rows. The run over the index does not use the cache and leaves it
  // empty.
  EXPECT_EQ(cache_.size(), GetParam() ? 2u : 0u);  // the removed drop's row is gone
}

// Bool() yields false and true, so each TEST_P runs once for either route.
INSTANTIATE_TEST_SUITE_P(IndexAndCache, DropQueriesTest, ::testing::Bool());

TEST_F(DocQueriesTest, FlowListSearchesTheTitleOnly) {
  // The body holds words that the searches below look for, to prove that a match there does not
  // count for a flow.
  const auto putFlow = [&](const std::string& id, const Json& fields) {
    Json flow = storedDoc(id, fields);
    flow["body"] = {{"title", "Shopping book"}, {"description", "milk"}};
    db_->put("flows", id, flow);
  };
  putFlow("f1", {{"title", "Weekly Plan"}});
  putFlow("f2", {{"title", "Other"}});
  putFlow("f3", {{"title", "weekly plans"}, {"deletedAt", kTime}});
  DocCache<FlowDoc> cache;
  // The cast gives both elements of the braced list one type, which the deduction needs. The
  // results must be the same without a cache and with one.
  for (DocCache<FlowDoc>* flows : {static_cast<DocCache<FlowDoc>*>(nullptr), &cache}) {
    const auto search = [&](const std::string& text, bool trash = false) {
      return find(getFlowDbFilter(filterOf("work",
                                           [&](DocFilter& f) {
                                             f.searchText = text;
                                             f.isTrash = trash;
                                           }),
                                  flows),
                  "flows");
    };
    // f3 contains this text too, but it is in the trash.
    EXPECT_EQ(search("WEEKLY plan"), (Ids{"f1"}));
    EXPECT_EQ(search("milk"), Ids{});
    EXPECT_EQ(search("shopping"), Ids{});
    EXPECT_EQ(search("plans", true), (Ids{"f3"}));
    EXPECT_EQ(search(" "), (Ids{"f1", "f2"}));
  }
}

TEST_F(DocQueriesTest, ReadingListHoldsTheDropsReadInTheAreaTrashedOnesToo) {
  // Stored out of order to show that the result follows the identifiers. d3 belongs to "home" and
  // d1 is in the trash, yet both are read in "work".
  put("d3", {{"readIn", {"work", "home"}}, {"area", "home"}});
  put("d1", {{"readIn", {"work"}}, {"deletedAt", kTime}});
  put("d2", {{"readIn", {"home"}}});
  // A list with a number in it still counts, while the bare string in the next record is no list
  // and does not match.
  put("d4", {{"readIn", {1, "work"}}});
  put("d5", {{"readIn", "work"}});
  put("d6", {{"readIn", nullptr}});
  EXPECT_EQ(find(getReadInDocsFilter("work")), (Ids{"d1", "d3", "d4"}));
  EXPECT_EQ(find(getReadInDocsFilter("none")), Ids{});
}

TEST(GroupDocsKeysTest, CollectsEveryAreaAndTheUnionOfTags) {
  std::vector<DropDoc> drops(3);
  drops[0].area = "work";
  drops[0].tags = {"b", "a"};
  drops[1].area = "home";
  drops[1].tags = {"a", "c"};
  // A repeated area without tags: the area must appear once, and the missing tags add nothing.
  drops[2].area = "work";
  const GropedKeys keys = groupDocsKeys(drops);
  EXPECT_EQ(keys.areas, (TextSet{"work", "home"}));
  EXPECT_EQ(keys.tags, (TextSet{"b", "a", "c"}));
  // The grouping takes flows as well as drops, and no documents give empty sets.
  EXPECT_EQ(groupDocsKeys(std::vector<FlowDoc>{}), GropedKeys{});
}

}  // namespace
}  // namespace zorv
