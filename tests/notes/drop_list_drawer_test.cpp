/*
 * Checks two things about the drawer: how its settings are read from JSON, and how its cubit
 * publishes changes. Reading matches the stored text against the section names and gives none for
 * the unusable inputs tried here instead of throwing. The cubit starts at none and tells its
 * listener about a section when it differs from the current one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/json.h"
#include "notes/drop_list_drawer_cubit.h"

namespace zorv {
namespace {

TEST(DropListDrawerSettings, ReadsTheOpenedSectionAndFallsBackToNone) {
  struct Case {
    Json json;
    DrawerOpenedSection expected;
  };
  // The match is by exact case, so "Sync" gives none. A number, a null, a missing member and a
  // document that is not an object, such as a bare "sync", end the same way.
  const std::vector<Case> cases = {
      {Json{{"openedSection", "sync"}}, DrawerOpenedSection::sync},
      {Json{{"openedSection", "test"}}, DrawerOpenedSection::test},
      {Json{{"openedSection", "none"}}, DrawerOpenedSection::none},
      {Json{{"openedSection", "Sync"}}, DrawerOpenedSection::none},
      {Json{{"openedSection", "export"}}, DrawerOpenedSection::none},
      {Json{{"openedSection", 1}}, DrawerOpenedSection::none},
      {Json{{"openedSection", nullptr}}, DrawerOpenedSection::none},
      {Json::object(), DrawerOpenedSection::none},
      {Json::array({"sync"}), DrawerOpenedSection::none},
      {Json("sync"), DrawerOpenedSection::none},
      {Json(), DrawerOpenedSection::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DropListDrawerSettings::fromJson(c.json).openedSection, c.expected) << c.json.dump();
}

TEST(DropListDrawerCubit, StartsClosedAndPublishesEachNewSection) {
  DropListDrawerCubit cubit;
  EXPECT_EQ(cubit.state().openedSection, DrawerOpenedSection::none);
  std::vector<DrawerOpenedSection> heard;
  const auto subscription = cubit.listen(
      [&heard](const DropListDrawerSettings& state) { heard.push_back(state.openedSection); });
  cubit.setOpenedSection(DrawerOpenedSection::sync);
  // Repeating the open section publishes nothing, so the four calls leave three entries in heard.
  cubit.setOpenedSection(DrawerOpenedSection::sync);
  cubit.setOpenedSection(DrawerOpenedSection::test);
  cubit.setOpenedSection(DrawerOpenedSection::none);
  EXPECT_EQ(heard, (std::vector{DrawerOpenedSection::sync, DrawerOpenedSection::test,
                                DrawerOpenedSection::none}));
}

}  // namespace
}  // namespace zorv
