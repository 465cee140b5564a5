/*
 * Pins down the rules behind choosing areas, groups, tags, flows, reading areas and calendar days.
 * The functions take plain values and return new ones, so the tests need no database, cubit or
 * scheduler. Lists are compared with their order, since new items go to a fixed end. The filters
 * for tags and flows look for the text within the name as stored, with case.
 */
#include "notes/choice_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/errors.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// One letter or number of any script, or an underscore. The pattern describes a single character,
// not a whole text.
constexpr const char* kAreaPattern = R"([\p{L}\p{N}_])";

// An empty pattern keeps the whole text. A byte that is not valid UTF-8 is dropped, so "ok\xff"
// gives "ok".
TEST(KeepPatternCharacters, KeepsOnlyCharactersOfThePattern) {
  struct Case {
    std::string text;
    std::string pattern;
    std::string kept;
  };
  for (const Case& c : std::vector<Case>{
           {"Home_2 x-y!", kAreaPattern, "Home_2xy"},
           {"Дом 7", kAreaPattern, "Дом7"},
           {"a_b", R"([\p{L}\p{N}])", "ab"},
           {"a b", "", "a b"},
           {"ok\xff", kAreaPattern, "ok"},
           {"", kAreaPattern, ""},
       })
    EXPECT_EQ(keepPatternCharacters(c.text, c.pattern), c.kept) << c.text;
  // A pattern that does not compile is reported and not treated like an empty one.
  EXPECT_THROW(keepPatternCharacters("x", "[unclosed"), FormatError);
}

TEST(CountCharacters, CountsCodePoints) {
  EXPECT_EQ(countCharacters("ab"), 2u);
  // Three Cyrillic letters take six bytes, so a byte count would give 6.
  EXPECT_EQ(countCharacters("дом"), 3u);
  EXPECT_EQ(countCharacters(""), 0u);
}

TEST(ListedAreas, FollowsKnownOrderGroupFilterAndSkipsTheCurrentArea) {
  const TextSet known{"area", "home", "work", "hobby"};
  EXPECT_EQ(listedAreas(known, std::nullopt, "", "work"), (Texts{"area", "home", "hobby"}));
  EXPECT_EQ(listedAreas(known, std::nullopt, "o", ""), (Texts{"home", "work", "hobby"}));
  // The group limits the list to its members, and the current area "home" is left out of those. An
  // empty group, unlike no group, lists nothing.
  EXPECT_EQ(listedAreas(known, Texts{"hobby", "home"}, "", "home"), Texts{"hobby"});
  EXPECT_EQ(listedAreas(known, Texts{}, "", ""), Texts{});
}

// None is one stop of the cycle, after the last active group. A group that is not active leads
// back to the first one, and without active groups only none is left.
TEST(NextAreasGroup, CyclesThroughActiveGroupsAndNone) {
  const std::vector<AreasGroup> active = {AreasGroup::star, AreasGroup::book};
  EXPECT_EQ(nextAreasGroup(active, std::nullopt), AreasGroup::star);
  EXPECT_EQ(nextAreasGroup(active, AreasGroup::star), AreasGroup::book);
  EXPECT_EQ(nextAreasGroup(active, AreasGroup::book), std::nullopt);
  EXPECT_EQ(nextAreasGroup(active, AreasGroup::home), AreasGroup::star);
  EXPECT_EQ(nextAreasGroup({}, std::nullopt), std::nullopt);
}

TEST(AreaCount, GivesTheAreaCountZeroOrTheTotal) {
  // The empty area name asks for the total, here 3 + 4 = 7.
  const OrderedMap<std::string, int> counts{{"home", 3}, {"work", 4}};
  EXPECT_EQ(areaCount(counts, "home"), 3);
  EXPECT_EQ(areaCount(counts, "other"), 0);
  EXPECT_EQ(areaCount(counts, ""), 7);
}

TEST(GroupTags, SplitsAreaTagsFromOthersAndSelectedAndFiltersWithCase) {
  const TextSet area{"rose", "tulip"};
  const TextSet known{"tulip", "oak", "Rosewood"};
  const TextSet selected{"fern", "rose", "oak"};
  // The second list holds the known tags that are not the area's, then the selected ones not
  // listed yet. So tulip, rose and oak are not repeated, and fern comes last.
  EXPECT_EQ(groupTags(area, known, selected, ""),
            (TagGroups{{"rose", "tulip"}, {"oak", "Rosewood", "fern"}}));
  // "ros" is part of rose but not of Rosewood, which starts with a capital.
  EXPECT_EQ(groupTags(area, known, selected, "ros"), (TagGroups{{"rose"}, {}}));
  EXPECT_EQ(groupTags({}, {}, {}, ""), TagGroups{});
}

std::shared_ptr<const FlowDoc> flow(const std::string& id, const std::string& title) {
  auto doc = std::make_shared<FlowDoc>();
  doc->id = id;
  doc->title = title;
  return doc;
}

// Comparing shared pointers would test identity; ids compare by value and keep a failure readable.
Texts idsOf(const std::vector<std::shared_ptr<const FlowDoc>>& flows) {
  Texts ids;
  for (const auto& each : flows)
    ids.push_back(each->id);
  return ids;
}

TEST(ListedFlows, ModesAndFilterText) {
  // The first list holds the flows of the current area, the second the other flows.
  const FlowActiveListState state{{flow("a1", "Alpha"), flow("a2", "beta")},
                                  {flow("o1", "alps"), flow("o2", "Omega")}};
  const Texts selected = {"a2", "o2"};
  struct Case {
    FlowFilter filter;
    std::string text;
    Texts area;
    Texts other;
  };
  // current leaves the second list out, active keeps the selected flows of both lists, and all
  // keeps both lists whole. The text then narrows what is left.
  for (const Case& c : std::vector<Case>{
           {FlowFilter::current, "", {"a1", "a2"}, {}},
           {FlowFilter::active, "", {"a2"}, {"o2"}},
           {FlowFilter::all, "", {"a1", "a2"}, {"o1", "o2"}},
           // the title as stored: "Alpha" does not contain "al"
           {FlowFilter::all, "al", {}, {"o1"}},
           {FlowFilter::active, "e", {"a2"}, {"o2"}},
       }) {
    const ListedFlows listed = listedFlows(state, selected, c.text, c.filter);
    // A scoped enum has no stream output of its own, hence the cast.
    EXPECT_EQ(idsOf(listed.areaFlows), c.area) << static_cast<int>(c.filter) << c.text;
    EXPECT_EQ(idsOf(listed.otherFlows), c.other) << static_cast<int>(c.filter) << c.text;
  }
  EXPECT_EQ(nextFlowFilter(FlowFilter::current), FlowFilter::active);
  EXPECT_EQ(nextFlowFilter(FlowFilter::active), FlowFilter::all);
  EXPECT_EQ(nextFlowFilter(FlowFilter::all), FlowFilter::current);
}

TEST(FlowSelection, ToggleAndMapKeepOldKeys) {
  // A newly chosen flow goes to the front; removing one keeps the order of the rest.
  EXPECT_EQ(toggleFlowSelection({"f1", "f2"}, "f3"), (Texts{"f3", "f1", "f2"}));
  EXPECT_EQ(toggleFlowSelection({"f1", "f2", "f3"}, "f2"), (Texts{"f1", "f3"}));
  const DropFlows previous{{"f1", "2024-01-01 00:00:00.000Z"}, {"f2", "2024-02-01 00:00:00.000Z"}};
  // The selection decides the keys: f3 is new and gets the given time, f2 keeps its earlier one,
  // and f1 is gone.
  const DropFlows next = flowsFromSelection({"f3", "f2"}, previous, "2025-01-01 00:00:00.000Z");
  EXPECT_EQ(next,
            (DropFlows{{"f3", "2025-01-01 00:00:00.000Z"}, {"f2", "2024-02-01 00:00:00.000Z"}}));
}

// A new area is appended, where a newly chosen flow would go to the front.
TEST(ToggleReadIn, RemovesOrAppends) {
  EXPECT_EQ(toggleReadIn({"home", "work"}, "home"), Texts{"work"});
  EXPECT_EQ(toggleReadIn({"work"}, "home"), (Texts{"work", "home"}));
}

TEST(CalendarDays, ParseFormatAndRange) {
  const CalendarDay today{2024y, std::chrono::June, 15d};
  // 2024 is a leap year and 2023 is not, so February 29 parses in one and fails in the other.
  // Month and day need two digits, and nothing may follow them.
  EXPECT_EQ(parseIsoDay("2024-02-29"), (CalendarDay{2024y, std::chrono::February, 29d}));
  for (const char* bad : {"2023-02-29", "2024-6-15", "2024-06-15x", "", "abcd-ef-gh", "2024/06/15"})
    EXPECT_EQ(parseIsoDay(bad), std::nullopt) << bad;
  EXPECT_EQ(formatIsoDay(CalendarDay{1950y, std::chrono::January, 1d}), "1950-01-01");

  struct Case {
    std::string current;
    CalendarDay start;
  };
  // The current value is used if it is a day from kFirstCalendarDay up to today. A later or
  // unreadable value gives today, an earlier one the first day.
  for (const Case& c : std::vector<Case>{
           {"2020-03-04", CalendarDay{2020y, std::chrono::March, 4d}},
           {"2024-06-15", today},
           {"2024-06-16", today},
           {"garbage", today},
           {"", today},
           {"1900-01-01", kFirstCalendarDay},
       })
    EXPECT_EQ(initialCalendarDay(c.current, today), c.start) << c.current;
  EXPECT_EQ(clampCalendarDay(CalendarDay{1949y, std::chrono::December, 31d}, today),
            kFirstCalendarDay);
  EXPECT_EQ(clampCalendarDay(CalendarDay{2024y, std::chrono::July, 1d}, today), today);

  // The day is taken as written in the UTC timestamp; a shift to local time could turn 23:59:59
  // into the next day.
  EXPECT_EQ(timestampIsoDay("2021-05-06 23:59:59.000Z"), "2021-05-06");
  EXPECT_EQ(timestampIsoDay("not a time"), std::nullopt);
  EXPECT_EQ(calendarWidth(10), 360);
  EXPECT_EQ(calendarWidth(18), 396);
  EXPECT_EQ(calendarWidth(30), 420);
}

}  // namespace
}  // namespace zorv
