/*
 * Checks that areas, tags and area groups set through cubits are written to a SettingsBox file,
 * come back after the file is reopened, and read as empty when the stored text is unusable. The
 * later tests fill a drop and a flow store, let initAreaTags rebuild both sets from the records,
 * and hold updateAreaTags to the same result after each single change. The fixture shares one
 * temporary folder, codec and box. Cubits write through the box they were built on, so a test lets
 * them go out of scope before reopen() replaces it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/areas_group.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/grouped_areas.h"
#include "documents/json.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "storage/areas_cubit.h"
#include "storage/database.h"
#include "storage/grouped_areas_cubit.h"
#include "storage/init_area_tags.h"
#include "storage/line_codec.h"
#include "storage/settings_box.h"
#include "storage/store.h"
#include "storage/tags_cubit.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using Texts = std::vector<std::string>;

class SettingsCubitsTest : public ::testing::Test {
 protected:
  void SetUp() override { reopen(); }
  // The old box is destroyed first, so the file is closed before it is opened again. A plain
  // assignment would open the second box while the first still held the file.
  void reopen() {
    box_.reset();
    box_ = SettingsBox::open(dir_.path() / "zorvapp_app.db", codec_);
  }
  template <typename T>
  std::unique_ptr<Store<T>> openStore(const std::string& name) {
    // The store's name is also the only collection name passed to the database, which is why tests
    // can reach the same records with database().put("drops", ...).
    return std::make_unique<Store<T>>(name,
                                      Database::open(dir_.path() / (name + ".db"), codec_, {name}));
  }

  // Members are destroyed in reverse order, so box_ goes before the folder that holds its file.
  // scoped_ is built from scheduler_ and must follow it.
  testing::TempDir dir_;
  ManualScheduler scheduler_;
  ScopedScheduler scoped_{scheduler_};
  std::shared_ptr<const LineCodec> codec_ = std::make_shared<PlainLineCodec>();
  std::unique_ptr<SettingsBox> box_;
};

TEST_F(SettingsCubitsTest, AreasAndTagsAreNormalisedSavedAndReadBack) {
  {
    AreasCubit areas(*box_);
    TagsCubit tags(*box_);
    EXPECT_TRUE(areas.state().empty());
    EXPECT_TRUE(tags.state().empty());
    // "Work" and "work" fold into one entry and "Дом!" loses its mark. "area" is not passed in,
    // yet the state must hold it.
    areas.setList({"Work", "home", "work", "Дом!"});
    // The two spaces in "Big  Idea" become a single underscore. Tags get no default entry, unlike
    // areas.
    tags.setList({"Big  Idea", "alpha", "alpha"});
    EXPECT_EQ(areas.state().items(), (Texts{"area", "home", "work", "дом"}));
    EXPECT_EQ(tags.state().items(), (Texts{"alpha", "big_idea"}));
    EXPECT_EQ(box_->get(AreasCubit::kKey), R"(["area","home","work","дом"])");
  }
  reopen();
  AreasCubit areas(*box_);
  TagsCubit tags(*box_);
  EXPECT_EQ(areas.state().items(), (Texts{"area", "home", "work", "дом"}));
  EXPECT_EQ(tags.state().items(), (Texts{"alpha", "big_idea"}));
}

TEST_F(SettingsCubitsTest, UnreadableSavedAreasAndTagsGiveEmptySets) {
  // Covers text that is no JSON, valid JSON that is not an array (an object and a string), and an
  // array cut short.
  for (const char* bad : {"not json", R"({"a":1})", R"("work")", "[1,"}) {
    box_->put(AreasCubit::kKey, bad);
    box_->put(TagsCubit::kKey, bad);
    EXPECT_TRUE(AreasCubit(*box_).state().empty()) << bad;
    EXPECT_TRUE(TagsCubit(*box_).state().empty()) << bad;
  }
}

TEST_F(SettingsCubitsTest, AreaGroupsAreSavedAndReadBack) {
  using enum AreasGroup;
  {
    GroupedAreasCubit groups(*box_);
    EXPECT_EQ(groups.state(), GroupedAreas::empty());
    groups.setList(work, {"job", "office"});
    // Only two groups are given; the state must still list all five, with the unnamed ones after
    // these.
    groups.setOrder({home, work});
  }
  reopen();
  GroupedAreasCubit groups(*box_);
  EXPECT_EQ(groups.state().getBy(work), (Texts{"job", "office"}));
  EXPECT_EQ(groups.state().order(), (std::vector<AreasGroup>{home, work, book, poem, star}));
}

TEST_F(SettingsCubitsTest, UnreadableSavedAreaGroupsGiveEmptyGroupsAndStayInTheBox) {
  // In turn: broken JSON, a wrong top-level type, an unknown group, an area that is not text, and
  // an unknown name in the order.
  for (const char* bad : {"{oops", "[]", R"({"areas":{"garden":["x"]}})",
                          R"({"areas":{"book":[1]}})", R"({"order":["book","nope"]})"}) {
    box_->put(GroupedAreasCubit::kKey, bad);
    GroupedAreasCubit groups(*box_);
    EXPECT_EQ(groups.state(), GroupedAreas::empty()) << bad;
    // Loading must not write the empty fallback over the stored text.
    EXPECT_EQ(box_->get(GroupedAreasCubit::kKey), bad);
  }
}

TEST_F(SettingsCubitsTest, InitAreaTagsCollectsDropsThenFlowsTrashedIncluded) {
  auto drops = openStore<DropDoc>("drops");
  auto flows = openStore<FlowDoc>("flows");
  AreasCubit areas(*box_);
  TagsCubit tags(*box_);

  DropDoc drop;
  drop.id = "d1";
  drop.area = "work";
  drop.tags = {"x", "b"};
  blockOn(drops->put(drop.id, drop));
  drop.id = "d2";
  drop.area = "old";
  drop.tags = {"gone"};
  drop.deletedAt = "2025-01-01 00:00:00.000Z";
  blockOn(drops->put(drop.id, drop));
  // A record of an unusual shape still counts: no area means the default one.
  drops->database().put("drops", "d3", Json{{"id", "d3"}, {"tags", {"Odd Tag"}}});
  FlowDoc flow;
  flow.id = "f1";
  flow.area = "books";
  flow.tags = {"a"};
  blockOn(flows->put(flow.id, flow));

  // "old" and "gone" come only from the trashed d2, "area" only from d3, which has no area, and
  // "odd_tag" is d3's "Odd Tag" normalised.
  blockOn(initAreaTags(*drops, *flows, areas, tags));
  EXPECT_EQ(areas.state().items(), (Texts{"area", "books", "old", "work"}));
  EXPECT_EQ(tags.state().items(), (Texts{"a", "b", "gone", "odd_tag", "x"}));
  EXPECT_EQ(box_->get(TagsCubit::kKey), R"(["a","b","gone","odd_tag","x"])");
}

TEST_F(SettingsCubitsTest, AreasAndTagsFollowBatchesAsARebuildWouldGiveThem) {
  auto drops = openStore<DropDoc>("drops");
  auto flows = openStore<FlowDoc>("flows");
  AreasCubit areas(*box_);
  TagsCubit tags(*box_);
  const auto drop = [](const std::string& id, const std::string& area, TextSet tagSet) {
    DropDoc doc;
    doc.id = id;
    doc.area = area;
    doc.tags = std::move(tagSet);
    return doc.toJson();
  };
  drops->database().put("drops", "d1", drop("d1", "work", {"x"}));
  blockOn(initAreaTags(*drops, *flows, areas, tags));
  // Both listeners share this counter, so a step shows that something was published, not which set
  // changed.
  int published = 0;
  auto areaChanges = areas.listen([&](const TextSet&) { ++published; });
  auto tagChanges = tags.listen([&](const TextSet&) { ++published; });

  struct Step {
    const char* name;
    std::string key;
    std::optional<Json> value;
    std::optional<bool> publishes;  // none: whatever a rebuild gives
  };
  Json retitled = drop("d1", "work", {"x"});
  retitled["title"] = "new title";
  // The steps build on each other. Taking "y" off d2 leaves it on d3; removing d3 then takes away
  // its last holder, while d2 keeps "home" in use. Removing d2 ends "home", so that step must
  // publish.
  const std::vector<Step> steps = {
      {"title edit", "d1", retitled, false},
      {"new tag and area", "d2", drop("d2", "Home", {"y", "x"}), true},
      {"known ones only", "d3", drop("d3", "home", {"y"}), false},
      {"a tag taken off", "d2", drop("d2", "home", {"x"}), std::nullopt},
      {"a drop removed", "d3", std::nullopt, std::nullopt},
      {"last drop of an area removed", "d2", std::nullopt, true},
  };
  for (const Step& step : steps) {
    // Read before the write below, since updateAreaTags is given both the old and the new value of
    // the record.
    const std::optional<Json> before = drops->database().get("drops", step.key);
    if (step.value)
      drops->database().put("drops", step.key, *step.value);
    else
      drops->database().remove("drops", step.key);
    // The rebuild that ends the previous step may have published too, so counting starts afresh
    // here.
    published = 0;
    blockOn(updateAreaTags({{step.key, before, step.value}}, *drops, *flows, areas, tags));
    if (step.publishes) {
      EXPECT_EQ(published > 0, *step.publishes) << step.name;
    }
    // Copies are needed because the rebuild below works on the same two cubits.
    const TextSet updatedAreas = areas.state();
    const TextSet updatedTags = tags.state();
    blockOn(initAreaTags(*drops, *flows, areas, tags));
    EXPECT_EQ(updatedAreas, areas.state()) << step.name;
    EXPECT_EQ(updatedTags, tags.state()) << step.name;
  }
}

}  // namespace
}  // namespace zorv
