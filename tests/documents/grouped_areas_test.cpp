/*
 * Checks the area groups: their exact names, texts and icons, the display order built from a
 * partial list, and the record that holds area names per group next to that order. Most record
 * cases start from JSON read through fromJson and look at the areas, the order and the active
 * groups separately. Changes go through set and setOrder, which return a new record, so the cases
 * also compare the record they started from.
 */
#include "documents/grouped_areas.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "documents/areas_group.h"
#include "documents/json.h"
#include "runtime/errors.h"

namespace zorv {
namespace {

using enum AreasGroup;
using Groups = std::vector<AreasGroup>;
using Texts = std::vector<std::string>;

// Stands for the order used when none is given, and for the order in which left-out groups are
// appended, so a new group has to be placed here too.
const Groups kDefaultOrder = {book, poem, star, work, home};

GroupedAreas read(const std::string& text) {
  return GroupedAreas::fromJson(Json::parse(text));
}

TEST(AreasGroupTest, ReadsOnlyExactValues) {
  for (AreasGroup group : kDefaultOrder) {
    EXPECT_EQ(areasGroupFromString(areasGroupValue(group)), group);
  }
  EXPECT_EQ(areasGroupValue(poem), "poem");
  // Case, surrounding space and plural forms are not forgiven, and the error message repeats the
  // rejected text unchanged, even when it is empty.
  for (const char* text : {"Book", "", " book", "books"}) {
    try {
      areasGroupFromString(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), "Invalid scope value: " + std::string(text));
    }
  }
}

TEST(AreasGroupTest, NoGroupHasNoTextAndTheRemoveIcon) {
  EXPECT_EQ(getAreasGroupText(star), "Star");
  EXPECT_EQ(getAreasGroupText(std::nullopt), "");
  // The flag changes the icon only when there is a group; without one both calls give the same
  // icon.
  EXPECT_EQ(getAreasGroupIcon(std::nullopt, true), getAreasGroupIcon(std::nullopt));
  for (AreasGroup group : kDefaultOrder) {
    EXPECT_NE(getAreasGroupIcon(group, true), getAreasGroupIcon(group)) << areasGroupValue(group);
    EXPECT_NE(getAreasGroupIcon(group), getAreasGroupIcon(std::nullopt));
  }
}

TEST(BuildOrderTest, KeepsFirstAppearancesThenAppendsMissingGroups) {
  struct Case {
    std::optional<Groups> given;
    Groups expected;
  };
  // For work, work, book the second work is dropped, then poem, star and home follow in their
  // default order. An empty list gives the same result as no list.
  const std::vector<Case> cases = {
      {std::nullopt, kDefaultOrder},
      {Groups{}, kDefaultOrder},
      {Groups{work, work, book}, {work, book, poem, star, home}},
      {Groups{home, work, star, poem, book}, {home, work, star, poem, book}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(buildOrder(c.given), c.expected);
  }
}

TEST(GroupedAreasTest, EmptyObjectReadsAsNoAreasAndDefaultOrder) {
  const GroupedAreas areas = read("{}");
  EXPECT_EQ(areas, GroupedAreas::empty());
  EXPECT_TRUE(areas.areas().empty());
  EXPECT_EQ(areas.order(), kDefaultOrder);
  EXPECT_TRUE(areas.active().empty());
  EXPECT_EQ(read(R"({"areas":null})"), GroupedAreas::empty());
}

TEST(GroupedAreasTest, ReadsGroupsAndRoundTrips) {
  const std::string text = R"({"areas":{"work":["b","a"],"home":[],"poem":["c"]},)"
                           R"("order":["home","work","book","poem","star"]})";
  const GroupedAreas areas = read(text);
  EXPECT_EQ(areas.get(work), (Texts{"b", "a"}));
  EXPECT_EQ(areas.get(home), Texts{});
  EXPECT_EQ(areas.get(book), std::nullopt);
  // For a group that is not stored, get tells it apart from an empty one by returning nullopt,
  // while getBy returns an empty list for it.
  EXPECT_EQ(areas.getBy(book), Texts{});
  // The group home is stored with an empty list, so it does not count as active.
  EXPECT_EQ(areas.active(), (Groups{work, poem}));
  EXPECT_EQ(areas.toJson().dump(), text);

  EXPECT_EQ(read(R"({"order":["star"]})").order(), (Groups{star, book, poem, work, home}));
}

TEST(GroupedAreasTest, WrongKindsAndUnknownGroupsFail) {
  // Null is accepted for "areas" and reads as no areas, but for "order" it is a TypeError, as is a
  // null in place of the whole object.
  for (const std::string text :
       {R"({"areas":[]})", R"({"areas":{"work":"a"}})", R"({"areas":{"work":[1]}})",
        R"({"order":"work"})", R"({"order":null})", R"({"order":[1]})", "[]", "null"}) {
    EXPECT_THROW(read(text), TypeError) << text;
  }
  // Here the JSON kinds are right and only the group name is unknown, so the error is a
  // FormatError instead.
  for (const std::string text : {R"({"areas":{"Work":[]}})", R"({"order":["job"]})"}) {
    EXPECT_THROW(read(text), FormatError) << text;
  }
}

TEST(GroupedAreasTest, SetAndSetOrderReturnNewRecords) {
  const GroupedAreas original = GroupedAreas::empty().set(star, {"x"}).set(book, {"y"});
  // The second "b" is dropped and the first keeps its place, giving "b", "a" without sorting.
  const GroupedAreas changed = original.set(star, {"b", "a", "b"});

  EXPECT_EQ(original.get(star), Texts{"x"});
  EXPECT_EQ(changed.get(star), (Texts{"b", "a"}));
  EXPECT_EQ(changed.get(book), Texts{"y"});
  // A replaced group keeps its place; `active` follows the areas, not the display order.
  EXPECT_EQ(changed.active(), (Groups{star, book}));
  EXPECT_EQ(changed.set(star, {}).active(), Groups{book});

  const GroupedAreas reordered = changed.setOrder({home, home});
  EXPECT_EQ(reordered.order(), (Groups{home, book, poem, star, work}));
  EXPECT_EQ(reordered.areas(), changed.areas());
  EXPECT_EQ(changed.order(), kDefaultOrder);
  // Adding areas to a group must not disturb an order set earlier.
  EXPECT_EQ(reordered.set(work, {"z"}).order(), reordered.order());
}

}  // namespace
}  // namespace zorv
