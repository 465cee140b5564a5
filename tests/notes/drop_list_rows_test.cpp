/*
 * Holds the quick ways of reading drops to the answers of the slow ones. Rows, search texts and
 * previews read straight from stored records are compared with those of a fully decoded DropDoc,
 * and the cache's updates and stepwise finds with a fresh query. The tests write JSON into the
 * database of the fixture, from which the list cubit and the query cache then read. A cache has to
 * run a find before update has a result to build on, and update is told the keys that changed
 * since. Random data comes from fixed seeds, so a failing run can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "documents/delta_text.h"
#include "documents/drop_doc.h"
#include "documents/json.h"
#include "documents/text_helpers.h"
#include "filter_fixture.h"
#include "notes/doc_filter_cubit.h"
#include "notes/doc_queries.h"
#include "notes/drop_list_cubit.h"
#include "notes/drop_list_row.h"
#include "notes/drop_query_cache.h"
#include "notes/drop_record_preview.h"
#include "notes/drop_search_text.h"
#include "runtime/errors.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/spawn.h"
#include "runtime/subscription.h"
#include "storage/database.h"
#include "storage/store.h"
#include "structured/drop_text.h"

namespace zorv {
namespace {

using Ids = std::vector<std::string>;

// A drop as the app writes it, with some members replaced (or removed, for a null "-").
Json record(const std::string& id, const Json& changes = Json::object()) {
  DropDoc drop;
  drop.id = id;
  drop.area = "work";
  drop.title = "Title " + id;
  drop.createdAt = "2025-01-01 00:00:00.000Z";
  drop.updatedAt = "2025-01-02 00:00:00.000Z";
  // Four lines, one more than a preview shows, so that the cut after "third" can be seen.
  drop.body = {Json{{"insert", "First line of " + id + "\nsecond\nthird\nfourth\n"}}};
  Json json = drop.toJson();
  for (const auto& [key, value] : changes.items()) {
    // A "-" takes the member out, while a null is stored as a JSON null, so tests can tell a
    // missing member from a null one. The literal text "-" therefore cannot be stored as a
    // top-level value.
    if (value == "-")
      json.erase(key);
    else
      json[key] = value;
  }
  return json;
}

class DropListRowsTest : public testing::FilterFixture {
 protected:
  // Writes to the database directly and not through a DropDoc, so a test can store what a drop
  // could not hold, such as a number for a title.
  void put(const std::string& id, const Json& json) { drops_.database().put("drops", id, json); }
  // Scans the store and reads a new row from the record, apart from any list or cache. An id that
  // is not stored makes value() throw, which fails the test.
  DropListRow rowOf(const std::string& id) {
    std::optional<DropListRow> found;
    drops_.database().forEach("drops", [&](const RecordView& record) {
      if (record.key() == id)
        found = DropListRow::fromRecord(record);
    });
    return found.value();
  }
  // Keeps the order of the list, so comparing the result checks the sorting as well as the
  // members.
  Ids listed(const DropListCubit& list) {
    Ids ids;
    for (const auto& row : list.state().list)
      ids.push_back(row->id);
    return ids;
  }

  // Initialised after the members of the base class, so the temporary folder and the scheduler
  // exist when open() runs. The filter does not exist yet at that point; SetUp makes it.
  Store<DropDoc> drops_{"drops", open("drops")};
};

TEST_F(DropListRowsTest, RowsHoldWhatTheDecodedDropHolds) {
  const std::vector<std::pair<std::string, Json>> cases = {
      {"as written", Json::object()},
      {"every field set",
       {{"tags", {"b", "a"}},
        {"options", {{"readonly", true}, {"blur", true}, {"hideTitle", false}}},
        {"type", "list"},
        {"deletedAt", "2025-03-01 00:00:00.000Z"},
        {"occurredOn", "2025-02-01"},
        {"label", "red"},
        {"title", "Two\r\nlines"}}},
      {"tags to normalise", {{"tags", {"  Big  Plan ", "a", "a"}}}},
      {"nulls", {{"area", nullptr}, {"title", nullptr}, {"options", nullptr}, {"type", nullptr}}},
      {"missing members", {{"area", "-"}, {"tags", "-"}, {"options", "-"}, {"label", "-"}}},
      {"tags not all texts", {{"tags", {"a", 5}}}},
      {"an unknown type", {{"type", "table"}}},
  };
  // All cases overwrite the same record d1, and each is read in two ways: decoded as a whole, and
  // as a row straight from the record.
  for (const auto& [name, changes] : cases) {
    const Json json = record("d1", changes);
    put("d1", json);
    DropListRow expected = DropListRow::fromDoc(DropDoc::fromJson(json));
    const DropListRow row = rowOf("d1");
    // The row made from a decoded drop did not come through the database, so the revision is
    // copied over and the comparison is about the other fields.
    expected.revision = row.revision;
    EXPECT_EQ(row, expected) << name;
  }
  // The last case changed just the type, so the area must be the one record() wrote. This pins a
  // real value, where the comparisons above would also pass if both sides lost it.
  EXPECT_EQ(rowOf("d1").area, "work");

  // A number for a title is an error and not a fallback, unlike the null title and the unknown
  // type accepted above.
  put("d2", record("d2", {{"title", 5}}));
  EXPECT_THROW(rowOf("d2"), TypeError);  // as decoding it does
}

TEST_F(DropListRowsTest, ListHoldsRowsThatFollowTheirRecordsAndPreviewsComeFromTheBody) {
  put("d1", record("d1"));
  // Changed one day after d1, which puts d2 first in the list.
  put("d2", record("d2", {{"updatedAt", "2025-01-03 00:00:00.000Z"}}));
  DropListCubit list(drops_, *filter_);
  blockOn(list.reloadList());
  ASSERT_EQ(listed(list), (Ids{"d2", "d1"}));
  // Copies of the shared pointers, so both rows stay alive across the reload. Comparing unchanged
  // with the new list later tests for the same object, not merely for equal contents.
  const auto unchanged = list.state().list[1];
  const auto before = list.state().list[0];
  EXPECT_EQ(*unchanged, rowOf("d1"));

  put("d2", record("d2", {{"title", "Renamed"}, {"updatedAt", "2025-01-04 00:00:00.000Z"}}));
  blockOn(list.reloadList());
  const auto& after = list.state().list[0];
  EXPECT_EQ(after->title, "Renamed");
  EXPECT_GT(after->revision, before->revision);
  EXPECT_EQ(list.state().list[1], unchanged);  // read once per revision

  const DropDoc d1 = DropDoc::fromJson(record("d1"));
  EXPECT_EQ(list.previewText(*unchanged), dropPreviewText(d1));
  EXPECT_EQ(list.previewText(*unchanged), "First line of d1\nsecond\nthird");
  // The row outlives its record here. Its preview must then be empty, not an error and not the
  // text given a moment ago.
  blockOn(drops_.remove("d1"));
  EXPECT_EQ(list.previewText(*unchanged), "");
}

TEST(DropSearchTextTest, ReadsWhatTheDecodedDropGives) {
  // The cases cover letters outside ASCII, a line break in the title, a body mixing plain text, an
  // embedded image and formatted text, null and missing members, a body that is no list, and a
  // list drop whose item has no insert.
  const std::vector<Json> records = {
      record("d1"),
      record("d1", {{"title", "Ünïcode\r\nTITLE"},
                    {"body",
                     {{{"insert", "Заметка  A"}},
                      {{"insert", {{"image", "x"}}}},
                      {{"insert", "b\n"}, {"attributes", {{"bold", true}}}}}}}),
      record("d1", {{"title", nullptr}, {"body", nullptr}}),
      record("d1", {{"title", "-"}, {"body", "-"}}),
      record("d1", {{"body", "not a list"}}),
      record("d1", {{"type", "list"}, {"body", {{{"text", "item"}}}}}),
  };
  for (const Json& json : records) {
    const DropDoc drop = DropDoc::fromJson(json);
    // The expected value takes the long way: decode the drop, then simplify its title and body. A
    // change to either simplification has to reach dropSearchText too, or search results would
    // depend on which path made the text.
    EXPECT_EQ(dropSearchText(json.dump()),
              (DropSearchText{.title = simplifyString(drop.title),
                              .body = deltaToSimplifiedText(drop.body)}))
        << json.dump();
  }
  // A body that is a text is accepted above, but a list holding a number is refused, as is a
  // number for a title.
  EXPECT_THROW(dropSearchText(record("d1", {{"body", {1}}}).dump()), TypeError);
  EXPECT_THROW(dropSearchText(record("d1", {{"title", 5}}).dump()), TypeError);
}

TEST(DropRecordPreviewTest, ReadsWhatTheDecodedDropGives) {
  // The second preview line is split over two inserts, "b " and "c\n", after a first line of 5000
  // letters. A reader that treats each insert as a line of its own would give a different preview.
  Json longBody = Json::array({{{"insert", std::string(5000, 'a') + "\nb "}}, {{"insert", "c\n"}}});
  Json longList = Json::array({{{"title", true}, {"check", true}}});
  // Adds 5000 lines and list items beyond what a preview shows, with the even items checked, so
  // that stopping early must not alter the result.
  for (int line = 0; line < 5000; ++line) {
    longBody.push_back({{"insert", "Line " + std::to_string(line) + "\n"}});
    longList.push_back({{"id", std::to_string(line)}, {"title", "Item"}, {"check", line % 2 == 0}});
  }
  const std::vector<std::pair<std::string, Json>> cases = {
      {"as written", record("d1")},
      {"a long body", record("d1", {{"body", longBody}})},
      {"a long list", record("d1", {{"type", "list"}, {"body", longList}})},
      {"formats and embeds",
       record("d1", {{"body",
                      {{{"insert", "\n Заметка"}},
                       {{"insert", {{"image", "x"}}}},
                       {{"insert", "b\n"}, {"attributes", {{"bold", true}}}}}}})},
      {"no body", record("d1", {{"body", "-"}})},
      {"a null body", record("d1", {{"body", nullptr}})},
      {"a body that is no list", record("d1", {{"body", "text"}})},
      {"a list without a body", record("d1", {{"type", "list"}, {"body", "-"}})},
      {"a null type", record("d1", {{"type", nullptr}})},
      {"an unknown type", record("d1", {{"type", "table"}})},
      {"escapes", record("d1", {{"body", {{{"insert", "\"q\"\t\u00e9\n\\"}}}}})},
  };
  for (const auto& [name, json] : cases)
    EXPECT_EQ(dropRecordPreview(json.dump()), dropPreviewText(DropDoc::fromJson(json))) << name;
  // What the decoder refuses, even past the lines shown.
  longBody.push_back(5);
  // The number follows 5002 valid elements, far past the three lines of a preview. The reader
  // therefore has to go through the whole body even when the preview is already complete.
  EXPECT_THROW(dropRecordPreview(record("d1", {{"body", longBody}}).dump()), TypeError);
  // A type that is not a text is refused, while the unknown text "table" above is read.
  EXPECT_THROW(dropRecordPreview(record("d1", {{"type", 5}}).dump()), TypeError);
}

TEST_F(DropListRowsTest, TextsOfStaleRevisionsAreNotKept) {
  put("d1", record("d1", {{"body", {{{"insert", "old words\n"}}}}}));
  put("d2", record("d2", {{"body", {{{"insert", "old words\n"}}}}}));
  DropQueryCache cache;
  DocFilter filter;
  filter.area = "work";
  // Loads both rows into the cache. The filter has no search text yet, so the texts are still
  // missing afterwards.
  EXPECT_EQ(cache.find(drops_.database(), "drops", filter).size(), 2u);
  std::vector<SearchTextWorker::Result> made;
  // Makes the texts on the spot, each labelled with the revision of the record it was read from.
  // They do not count until installTexts takes them, so two are still missing.
  for (const auto& source : cache.textsToMake(drops_.database(), "drops"))
    made.push_back({source.key, source.revision, dropSearchText(*source.text)});
  EXPECT_EQ(cache.missingTexts(), 2u);

  // The rewrite gives d2 a newer revision, and the find shows it to the cache before the finished
  // texts arrive. Of the two results, the one for d1 still fits.
  put("d2", record("d2", {{"body", {{{"insert", "new words\n"}}}}}));
  EXPECT_EQ(cache.find(drops_.database(), "drops", filter).size(), 2u);
  EXPECT_EQ(cache.installTexts(std::move(made)), 1u);  // d2 changed since its text was made
  filter.searchText = "old words";
  // Matches d1 alone. Had the outdated text of d2 been kept, this would find two.
  EXPECT_EQ(cache.find(drops_.database(), "drops", filter).size(), 1u);
  filter.searchText = "new words";
  const auto found = cache.find(drops_.database(), "drops", filter);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->id, "d2");
  // The text of d2 was not installed, so the searches above had to make it from the current
  // record.
  EXPECT_EQ(cache.missingTexts(), 0u);
}

TEST_F(DropListRowsTest, SearchFindsTheSameBeforeAndAfterTheWorkerMadeTheTexts) {
  std::vector<std::pair<std::string, Json>> records;
  // Ten more records than kWorkerTexts, enough for the reload below to hand the texts to the
  // worker.
  for (std::size_t i = 0; i < DropListCubit::kWorkerTexts + 10; ++i) {
    const std::string id = "d" + std::to_string(1000 + i);
    const std::string word = i % 7 == 0 ? "Зебра " : "plain ";
    records.emplace_back(id, record(id, {{"body", {{{"insert", word + id + "\n"}}}}}));
  }
  drops_.database().putAll("drops", records);

  DropListCubit early(drops_, *filter_);
  filter_->setSearchText("зебра");  // before any texts exist: made by the search itself
  const Ids expected = listed(early);
  // Counts the multiples of 7 below the number of records, rounding up: 15 records would give (15
  // + 6) / 7 = 3, namely 0, 7 and 14.
  EXPECT_EQ(expected.size(), (DropListCubit::kWorkerTexts + 10 + 6) / 7);
  EXPECT_FALSE(early.isMakingSearchTexts());

  filter_->setSearchText("");
  // This cubit does not have the texts that early made for itself, so its reload starts the
  // worker. The search is cleared first, because a search in the filter would make the texts on
  // the loop.
  DropListCubit list(drops_, *filter_);
  blockOn(list.reloadList());
  ASSERT_TRUE(list.isMakingSearchTexts());
  // Keys typed meanwhile wait for the worker's texts instead of making them on the loop; only
  // the last key's result is shown.
  int shown = 0;
  // Counts published states that are not loading. It starts listening after the first reload, so
  // that list is not counted.
  const Subscription counting =
      list.listen([&shown](const DropListState& state) { shown += state.isLoading ? 0 : 1; });
  filter_->setSearchText("зеб");
  filter_->setSearchText("зебра");
  EXPECT_TRUE(list.state().isLoading);
  // Turns the loop by hand until the worker's texts have arrived and the waiting search has run.
  scheduler_.runUntil([&] { return !list.isMakingSearchTexts(); });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(listed(list), expected);
  filter_->setSearchText("");
  // A record written meanwhile keeps no text made before the write.
  put("d1000", record("d1000", {{"body", {{{"insert", "plain now\n"}}}}}));
  // d1000 is record 0 and held the word until it was rewritten. With the worker's old text it
  // would still be found here.
  filter_->setSearchText("зебра");
  Ids later = expected;
  later.erase(std::find(later.begin(), later.end(), "d1000"));
  EXPECT_EQ(listed(list), later);
  // Finds "plain now", since spaces do not count in a search. The other plain records have their
  // id after the word.
  filter_->setSearchText("plainnow");
  EXPECT_EQ(listed(list), (Ids{"d1000"}));
}

// A drop with random values from small sets, so that sort values tie and filters both keep and
// leave it.
Json randomRecord(const std::string& id, std::mt19937& random) {
  // The picks in the braced list below run from left to right, so a seed gives the same records
  // each time. Adding a field or a pick shifts the values of all later ones.
  const auto pick = [&random](const std::vector<Json>& values) {
    return values[random() % values.size()];
  };
  Json changes = {
      {"area", pick({"work", "home", nullptr})},
      {"title", pick({"Alpha", "beta", "Gamma", nullptr})},
      {"createdAt", pick({"2025-01-01 00:00:00.000Z", "2025-02-01 00:00:00.000Z"})},
      {"updatedAt",
       pick({"2025-03-01 00:00:00.000Z", "2025-03-02 00:00:00.000Z", "2025-03-03 00:00:00.000Z"})},
      {"occurredOn", pick({"-", "2025-04-01", "2025-04-02"})},
      {"tags", pick({Json::array(), {"a"}, {"a", "b"}, {"b"}})},
      {"body", {{{"insert", pick({"zebra stripes\n", "plain\n"})}}}},
  };
  // About one drop in four lies in the trash.
  if (random() % 4 == 0)
    changes["deletedAt"] = pick({"2025-05-01 00:00:00.000Z", "2025-05-02 00:00:00.000Z"});
  return record(id, changes);
}

TEST_F(DropListRowsTest, UpdatingTheChangedRecordsGivesWhatAFreshQueryGives) {
  const auto filter = [](DocFilter::Changes changes, std::optional<bool> occurred = {}) {
    DocFilter base;
    base.area = "work";
    base.isOccurred = occurred;
    return base.copyWith(changes);
  };
  // Together the filters vary what decides whether a row is listed and where: area, trash, date,
  // tag, search text, sort field and direction.
  const std::vector<std::pair<std::string, DocFilter>> filters = {
      {"one area, newest change first", filter({})},
      {"all areas by title", filter({.area = "", .sortAsc = true, .sortField = SortField::title})},
      {"another area, oldest first",
       filter({.area = "home", .sortAsc = true, .sortField = SortField::createdAt})},
      {"trash of all areas", filter({.area = "", .isTrash = true})},
      {"with a date", filter({.sortAsc = true, .sortField = SortField::occurredOn}, true)},
      {"without a date", filter({.area = "", .sortAsc = true}, false)},
      {"a tag", filter({.sortField = SortField::title,
                        .tags = TextSet::from(std::vector<std::string>{"a"})})},
      {"a search", filter({.area = "", .searchText = "Zebra"})},
  };
  // The generator and the database carry on from one filter to the next, so the first filter
  // starts with an empty store and the later ones with the records left behind.
  std::mt19937 random(7);
  for (const auto& [name, wanted] : filters) {
    DropQueryCache cache;
    cache.find(drops_.database(), "drops", wanted);
    for (int step = 0; step < 40; ++step) {
      std::vector<std::string> keys;
      // One to three edits among 20 ids before a single update. An id can come up twice, so keys
      // may hold duplicates, and a removed id may not have been stored at all.
      for (std::size_t edits = 1 + random() % 3; edits > 0; --edits) {
        const std::string id = "d" + std::to_string(random() % 20);
        keys.push_back(id);
        const std::optional<Json> old = drops_.database().get("drops", id);
        // One edit in five removes, one moves to or from the trash, and the other three write a
        // random drop.
        switch (random() % 5) {
          case 0:
            drops_.database().remove("drops", id);
            break;
          case 1:  // to the trash and back, or a new drop
            if (old && old->contains("deletedAt"))
              put(id, record(id, {{"area", (*old)["area"]}, {"deletedAt", "-"}}));
            else
              put(id, record(id, {{"deletedAt", "2025-05-03 00:00:00.000Z"}}));
            break;
          default:
            put(id, randomRecord(id, random));
        }
      }
      const auto updated = cache.update(drops_.database(), "drops", wanted, keys);
      // A new cache has no earlier result to start from, so this is a full query.
      const auto expected = DropQueryCache().find(drops_.database(), "drops", wanted);
      Ids ids;
      for (std::size_t i = 0; i < updated.size(); ++i) {
        ids.push_back(updated[i]->id);
        // The lists may differ in length if something is wrong. The guard avoids reading past the
        // end, and the comparison of ids below reports the difference.
        if (i < expected.size()) {
          EXPECT_EQ(*updated[i], *expected[i]) << name << ", step " << step;
        }
      }
      // The database gives a third answer that passes through no cache, including the order. It is
      // an ASSERT because later steps build on this result, and a wrong one would fail them all.
      ASSERT_EQ(ids, drops_.database().findKeys("drops", getDropDbFilter(wanted)))
          << name << ", step " << step;
    }
  }
}

TEST_F(DropListRowsTest, AnUpdateUnderAnotherFilterOrAfterAFailureQueriesAgain) {
  put("d1", record("d1"));
  DropQueryCache cache;
  DocFilter work;
  work.area = "work";
  EXPECT_EQ(cache.find(drops_.database(), "drops", work).size(), 1u);
  put("d2", record("d2"));  // not announced to the cache
  put("d3", record("d3", {{"area", "home"}}));

  // The last find was for "work" and no key is given. Building on that result would miss d3, so
  // another filter has to cause a full query.
  const auto home = cache.update(drops_.database(), "drops", work.copyWith({.area = "home"}), {});
  ASSERT_EQ(home.size(), 1u);
  EXPECT_EQ(home[0]->id, "d3");
  // Changing back queries again as well, which is how the unannounced d2 turns up beside d1.
  EXPECT_EQ(cache.update(drops_.database(), "drops", work, {}).size(), 2u);

  // A record that does not read fails the update, as it fails a query, and spoils no later one.
  put("d4", record("d4", {{"title", 5}}));
  EXPECT_THROW(cache.update(drops_.database(), "drops", work, {"d4"}), TypeError);
  put("d5", record("d5"));  // not announced
  put("d4", record("d4"));
  // Names just d4, yet d5 must be listed too: after a failure the cache cannot build on its old
  // result. The four are d1, d2, d4 and d5, with d3 in the other area.
  EXPECT_EQ(cache.update(drops_.database(), "drops", work, {"d4"}).size(), 4u);
}

Ids ids(const std::vector<std::shared_ptr<const DropListRow>>& rows) {
  Ids result;
  for (const auto& row : rows)
    result.push_back(row->id);
  return result;
}

TEST_F(DropListRowsTest, AFindInStepsListsWhatAFindListsWhateverChangesMeanwhile) {
  std::mt19937 random(5);
  std::vector<std::pair<std::string, Json>> records;
  // Several runs to sort and merge, the last one short.
  for (std::size_t i = 0; i < 2 * DropQueryCache::kSortRun + 100; ++i) {
    const std::string id = "d" + std::to_string(10000 + i);
    records.emplace_back(id, randomRecord(id, random));
  }
  drops_.database().putAll("drops", records);
  // Undoes what the cases below change, since all of them share one database. Record i has the key
  // 10000 + i, so 3, 7 and 11 are d10003, d10007 and d10011. A new case that touches another
  // record has to be added here.
  const auto restore = [&] {
    for (const std::size_t changed : {3, 7, 11})
      put(records[changed].first, records[changed].second);
    if (drops_.database().contains("drops", "d00001"))
      drops_.database().remove("drops", "d00001");
  };
  DocFilter byTitle;
  byTitle.area = "";
  byTitle.sortAsc = true;
  byTitle.sortField = SortField::title;
  DocFilter newestFirst;
  newestFirst.area = "";
  DocFilter oldestFirst = byTitle.copyWith({.sortField = SortField::createdAt});
  // Each change runs after the first sort step, while the find is half done. The last one leaves
  // the records alone but uses the same cache for a different order.
  const std::vector<std::pair<std::string, std::function<void(DropQueryCache&)>>> meanwhile = {
      {"nothing", [](DropQueryCache&) {}},
      {"a record changed",
       [&](DropQueryCache&) {
         // Moves the row in both orders: the new title replaces a random one, and the default
         // change date in January is older than the random dates in March.
         put("d10007", record("d10007", {{"title", "Aardvark"}, {"area", "-"}}));
       }},
      {"a record added", [&](DropQueryCache&) { put("d00001", record("d00001")); }},
      {"a record removed", [&](DropQueryCache&) { drops_.database().remove("drops", "d10011"); }},
      {"a query in another order",
       [&](DropQueryCache& cache) { cache.find(drops_.database(), "drops", oldestFirst); }},
  };
  for (const DocFilter& filter : {byTitle, newestFirst}) {
    for (const auto& [name, change] : meanwhile) {
      DropQueryCache cache;
      cache.startFind(drops_.database(), "drops", filter);
      // True means that sorting is not finished, which guarantees that the change below falls in
      // the middle of it.
      ASSERT_TRUE(cache.sortStep()) << name;
      change(cache);
      int steps = 1;
      // The count starts at 1 for the step above. After a change the remaining steps may end
      // early, so a minimum is checked just for the undisturbed case.
      while (cache.sortStep())
        ++steps;
      if (name == "nothing") {
        EXPECT_GE(steps, 2) << "runs sorted and merged in separate steps";
      }
      const auto found = cache.finishFind(drops_.database(), "drops", filter);
      // Queried after the change, so finishFind has to list the records as they are now and not as
      // they were at startFind.
      const auto expected = DropQueryCache().find(drops_.database(), "drops", filter);
      ASSERT_EQ(found.size(), expected.size()) << name;
      for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(*found[i], *expected[i]) << name << ", row " << i;
      // The result is the one later updates start from.
      put("d10003", record("d10003", {{"area", "-"}}));
      const auto updated = cache.update(drops_.database(), "drops", filter, {"d10003"});
      EXPECT_EQ(ids(updated), drops_.database().findKeys("drops", getDropDbFilter(filter))) << name;
      restore();
    }
  }
}

TEST_F(DropListRowsTest, AFirstLoadOfManyDropsReadsInStepsAndListsWhatAQueryFinds) {
  std::mt19937 random(11);
  std::vector<std::pair<std::string, Json>> records;
  // More records than one read-ahead step takes, so the load has to pause at least once.
  for (std::size_t i = 0; i < DropListCubit::kReadAheadStep + 100; ++i) {
    const std::string id = "d" + std::to_string(10000 + i);
    records.emplace_back(id, randomRecord(id, random));
  }
  drops_.database().putAll("drops", records);
  const auto expectListed = [&](const DropListCubit& list, const DocFilter& filter) {
    const auto expected = DropQueryCache().find(drops_.database(), "drops", filter);
    // An ASSERT in a lambda leaves the lambda and not the test, but it does keep the loop below
    // from reading past the shorter list.
    ASSERT_EQ(list.state().list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(*list.state().list[i], *expected[i]) << i;
  };

  DropListCubit list(drops_, *filter_);
  int shown = 0;
  const Subscription counting =
      list.listen([&shown](const DropListState& state) { shown += state.isLoading ? 0 : 1; });
  // Spawned and not blocked on, so the load stays paused between steps and the test can write to
  // the database meanwhile.
  spawn(list.reloadList());
  // The loop turns between the steps; what changes meanwhile is listed as it is at the end.
  EXPECT_TRUE(list.state().isLoading);
  put("d10001",
      record("d10001", {{"title", "Changed"}, {"updatedAt", "2026-01-01 00:00:00.000Z"}}));
  // With the two writes around it and the removal, this covers a row that changes, one that leaves
  // the area, one that is gone and one that is new.
  put("d10002", record("d10002", {{"area", "home"}}));
  drops_.database().remove("drops", "d10003");
  put("d00001", record("d00001"));
  scheduler_.runUntil([&] { return !list.state().isLoading; });
  // No partial list was published on the way.
  EXPECT_EQ(shown, 1);
  expectListed(list, filter_->state());
  // Its change date in 2026 is later than all the others, so the edit made during the load must
  // have moved it to the top.
  EXPECT_EQ(list.state().list.front()->title, "Changed");

  // A load that starts while another reads in steps is the one shown.
  DropListCubit fresh(drops_, *filter_);
  int freshShown = 0;
  const Subscription freshCounting = fresh.listen(
      [&freshShown](const DropListState& state) { freshShown += state.isLoading ? 0 : 1; });
  spawn(fresh.reloadList());
  // The new area starts a second load while the first is paused. The first must end without
  // publishing, or freshShown would be 2. The older list follows the same filter but is not
  // counted here.
  filter_->setArea("home");
  scheduler_.runUntil([&] { return !fresh.state().isLoading; });
  EXPECT_EQ(freshShown, 1);
  expectListed(fresh, filter_->state());
}

}  // namespace
}  // namespace zorv
