/*
 * Covers the settings value, its JSON text and the cubit that changes and saves it. The first
 * tests turn text into settings and back without any storage. The fixture tests then put a
 * settings box on disk below the cubit: a change is saved under one key, then announced to
 * listeners, and a new cubit on the same box starts from the saved text. Text that cannot be read
 * makes the plain parser throw, whereas the cubit starts from the defaults.
 */
#include "app/app_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_settings_cubit.h"
#include "documents/json.h"
#include "runtime/errors.h"
#include "storage/line_codec.h"
#include "storage/settings_box.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

// Compared as text, so the key order and the fractions in 1.0 and 1200.0 are part of what is
// checked.
constexpr const char* kDefaultText =
    R"({"lang":"en","readonly":false,"isDark":false,"hideLabels":false,"hideTags":false,)"
    R"("hideEdPanel":false,"bottomEdPanel":false,"moveToArea":false,"devMode":false,)"
    R"("isSerif":false,"fontScale":1.0,"lineHeight":1.3,"maxWidth":1200.0,)"
    R"("twoPanelEnabled":false,"sideRight":false})";

TEST(AppSettingsTest, DefaultsAreWrittenInKeyOrderWithFractions) {
  EXPECT_EQ(AppSettings{}.toString(), kDefaultText);
  EXPECT_EQ(AppSettings::fromString(std::nullopt), AppSettings{});
  EXPECT_EQ(AppSettings::fromString(kDefaultText), AppSettings{});

  // Fields not named in the call keep their value: lineHeight stays 1.3 while fontScale moves to
  // 1.1.
  const AppSettings changed =
      AppSettings{}.copyWith({.lang = "ru", .isDark = true, .fontScale = 1.1, .sideRight = true});
  EXPECT_EQ(changed.lang, "ru");
  EXPECT_TRUE(changed.isDark);
  EXPECT_FALSE(changed.readonly);
  EXPECT_EQ(changed.lineHeight, 1.3);
  EXPECT_EQ(AppSettings::fromString(changed.toString()), changed);
}

// Reading is lenient in two ways: a missing or null field takes its default, and a language that
// is not known exactly as written becomes "en", even when it is a number. "RU" is therefore
// refused here, although the cubit's setLang accepts it in any case.
TEST(AppSettingsTest, ReadingFillsDefaultsAndTakesOnlyKnownLanguages) {
  struct Case {
    const char* text;
    std::function<bool(const AppSettings&)> holds;
  };
  const std::vector<Case> cases = {
      {R"({"lang":"de"})", [](const AppSettings& s) { return s.lang == "en"; }},
      {R"({"lang":"RU"})", [](const AppSettings& s) { return s.lang == "en"; }},
      {R"({"lang":7})", [](const AppSettings& s) { return s.lang == "en"; }},
      {R"({"lang":"ru"})", [](const AppSettings& s) { return s.lang == "ru"; }},
      {R"({"fontScale":1})", [](const AppSettings& s) { return s.fontScale == 1.0; }},
      {R"({"maxWidth":1100,"lineHeight":null})",
       [](const AppSettings& s) { return s.maxWidth == 1100.0 && s.lineHeight == 1.3; }},
      {R"({"isDark":null,"devMode":true})",
       [](const AppSettings& s) { return !s.isDark && s.devMode; }},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(c.holds(AppSettings::fromString(std::string(c.text)))) << c.text;

  // A saved integer comes back written with a fraction.
  EXPECT_NE(AppSettings::fromString(R"({"fontScale":1})").toString().find(R"("fontScale":1.0)"),
            std::string::npos);
}

// Apart from the language, a field of the wrong kind is an error rather than a default. A bare
// null text throws too, unlike a null field. Text that is not JSON at all gives FormatError
// instead, so callers can tell the two apart.
TEST(AppSettingsTest, WrongKindsAndNonObjectsFailToRead) {
  for (const char* text :
       {R"({"readonly":"yes"})", R"({"fontScale":"1.0"})", R"({"sideRight":0})", "[]", "null"}) {
    EXPECT_THROW(AppSettings::fromString(std::string(text)), TypeError) << text;
  }
  EXPECT_THROW(AppSettings::fromString(std::string("{not json")), FormatError);
}

// The last value wraps to the first, such as 1.3 to 1.0 for the font scale. A value that is not in
// the list also goes to the first: 1.05 gives 1.0 and 800 gives 1000.
TEST(AppSettingsTest, RealSettingsStepThroughTheirListsAndWrap) {
  struct Case {
    std::span<const double> values;
    double from;
    double to;
  };
  const std::vector<Case> cases = {
      {kFontScales, 1.0, 1.1},      {kFontScales, 1.3, 1.0},      {kFontScales, 1.05, 1.0},
      {kMaxWidths, 1200.0, 1000.0}, {kMaxWidths, 1000.0, 1100.0}, {kMaxWidths, 800.0, 1000.0},
      {kLineHeights, 1.15, 1.3},    {kLineHeights, 1.5, 1.0},     {kLineHeights, 2.0, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nextInList(c.values, c.from), c.to) << c.from;
}

class AppSettingsCubitTest : public ::testing::Test {
 protected:
  void SetUp() override { reopen(); }
  void reopen() {
    // The old box is destroyed before the file is opened again. Assigning alone would open the new
    // one while the old still existed.
    box_.reset();
    box_ = SettingsBox::open(dir_.path() / "zorvapp_app.db", std::make_shared<PlainLineCodec>());
  }

  // Declared before the box so that it is destroyed after it, and the folder outlives the open
  // database.
  testing::TempDir dir_;
  std::unique_ptr<SettingsBox> box_;
};

// The listener reads the box at the moment it is told of the change. Finding the new settings
// there proves that saving comes before announcing. The expected numbers are one step on from the
// defaults: 1.0 to 1.1, 1.3 to 1.5, and 1200 wrapping to 1000.
TEST_F(AppSettingsCubitTest, EveryToggleChangesItsFieldAndIsSavedBeforeItIsSeen) {
  struct Case {
    const char* name;
    void (AppSettingsCubit::*toggle)();
    std::function<bool(const AppSettings&)> changed;
  };
  const std::vector<Case> cases = {
      {"readonly", &AppSettingsCubit::toggleReadOnly, [](auto& s) { return s.readonly; }},
      {"isDark", &AppSettingsCubit::toggleTheme, [](auto& s) { return s.isDark; }},
      {"hideEdPanel", &AppSettingsCubit::toggleHideEdPanel, [](auto& s) { return s.hideEdPanel; }},
      {"hideLabels", &AppSettingsCubit::toggleHideLabels, [](auto& s) { return s.hideLabels; }},
      {"hideTags", &AppSettingsCubit::toggleHideTags, [](auto& s) { return s.hideTags; }},
      {"bottomEdPanel", &AppSettingsCubit::toggleBottomEdPanel,
       [](auto& s) { return s.bottomEdPanel; }},
      {"moveToArea", &AppSettingsCubit::toggleMoveToArea, [](auto& s) { return s.moveToArea; }},
      {"devMode", &AppSettingsCubit::toggleDevMode, [](auto& s) { return s.devMode; }},
      {"isSerif", &AppSettingsCubit::toggleIsSerif, [](auto& s) { return s.isSerif; }},
      {"twoPanelEnabled", &AppSettingsCubit::toggleTwoPanelEnabled,
       [](auto& s) { return s.twoPanelEnabled; }},
      {"sideRight", &AppSettingsCubit::toggleSideRight, [](auto& s) { return s.sideRight; }},
      {"fontScale", &AppSettingsCubit::toggleFontScale, [](auto& s) { return s.fontScale == 1.1; }},
      {"lineHeight", &AppSettingsCubit::toggleLineHeight,
       [](auto& s) { return s.lineHeight == 1.5; }},
      {"maxWidth", &AppSettingsCubit::toggleMaxWidth, [](auto& s) { return s.maxWidth == 1000.0; }},
  };
  for (const auto& c : cases) {
    // The cases share one box, so the previous case's saved change has to go before the next cubit
    // reads it.
    box_->remove(AppSettingsCubit::kKey);
    AppSettingsCubit cubit(*box_);
    ASSERT_EQ(cubit.state(), AppSettings{});
    std::optional<std::string> savedWhenSeen;
    auto subscription = cubit.listen(
        [&](const AppSettings&) { savedWhenSeen = box_->get(AppSettingsCubit::kKey); });
    (cubit.*c.toggle)();
    EXPECT_TRUE(c.changed(cubit.state())) << c.name;
    // Stays empty if no listener was called, so this also guards the parsing below.
    ASSERT_TRUE(savedWhenSeen) << c.name;
    EXPECT_EQ(AppSettings::fromString(savedWhenSeen), cubit.state()) << c.name;
    // Exactly one field differs from the defaults.
    const Json saved = Json::parse(*savedWhenSeen);
    const Json defaults = AppSettings{}.toJson();
    // Catches a toggle that changes a second field along with its own, which the check of the
    // single field would miss.
    int differing = 0;
    for (const auto& [key, value] : defaults.items())
      differing += saved[key] != value ? 1 : 0;
    EXPECT_EQ(differing, 1) << c.name;
  }
}

TEST_F(AppSettingsCubitTest, SavedSettingsComeBackAfterReopening) {
  {
    // The inner block ends this cubit before reopen() destroys the box it was given.
    AppSettingsCubit cubit(*box_);
    cubit.setLang("RU");
    cubit.toggleTheme();
    cubit.toggleFontScale();
    cubit.toggleFontScale();
    cubit.toggleFontScale();
    cubit.toggleFontScale();  // wraps back to 1.0
    cubit.toggleMaxWidth();
  }
  reopen();
  AppSettingsCubit cubit(*box_);
  EXPECT_EQ(cubit.state().lang, "ru");
  EXPECT_TRUE(cubit.state().isDark);
  EXPECT_EQ(cubit.state().fontScale, 1.0);
  EXPECT_EQ(cubit.state().maxWidth, 1000.0);
  EXPECT_NE(box_->get(AppSettingsCubit::kKey)->find(R"("fontScale":1.0)"), std::string::npos);
}

// A refused language must leave no trace: no listener is called and the key stays absent from the
// box. Case does not matter, so "Ru" is taken and kept as "ru".
TEST_F(AppSettingsCubitTest, UnknownLanguageIsIgnored) {
  AppSettingsCubit cubit(*box_);
  int seen = 0;
  auto subscription = cubit.listen([&seen](const AppSettings&) { ++seen; });
  for (const char* lang : {"de", "", "en-US"})
    cubit.setLang(lang);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(box_->get(AppSettingsCubit::kKey), std::nullopt);
  cubit.setLang("Ru");
  EXPECT_EQ(cubit.state().lang, "ru");
}

// The three texts fail in different ways: broken JSON, a field of the wrong kind, and a list in
// place of an object.
TEST_F(AppSettingsCubitTest, UnreadableSavedSettingsGiveDefaultsUntilTheNextChange) {
  for (const char* bad : {"{broken", R"({"isDark":"yes"})", "[1,2]"}) {
    box_->put(AppSettingsCubit::kKey, bad);
    AppSettingsCubit cubit(*box_);
    EXPECT_EQ(cubit.state(), AppSettings{}) << bad;
    // Merely loading must not overwrite the text that could not be read.
    EXPECT_EQ(box_->get(AppSettingsCubit::kKey), bad);
    cubit.toggleHideTags();
    // The next change replaces the bad text with a complete set that reads back.
    EXPECT_EQ(AppSettings::fromString(box_->get(AppSettingsCubit::kKey)), cubit.state());
  }
}

}  // namespace
}  // namespace zorv
