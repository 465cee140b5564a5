/*
 * Checks the settings screen's rows, links, toggles, value tiles and language sheet against the
 * settings state they drive. Tiles are found by type in the widget tree and matched to
 * expectations by position, so the case tables must keep the order of the screen. Data goes both
 * ways: operating a tile changes the state, and a changed state must show in the tile without
 * being written back.
 */
#include "ui/screens/settings/settings_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/separator.h>

#include <map>
#include <string>
#include <vector>

#include "app/in_route.h"
#include "ui/screens/settings/select_lang_modal.h"
#include "ui/screens/settings/select_lang_tile.h"
#include "ui/settings/settings_test_support.h"
#include "ui/support/gui_fixture.h"
#include "ui/widgets/editor_settings_list.h"
#include "ui/widgets/settings_tiles.h"

namespace zorv::testing {
namespace {

class SettingsScreenTest : public GuiTest {
 protected:
  // The editor's tiles, held by a box so that they are destroyed with the test.
  Gtk::Box& editorTiles() {
    for (Gtk::Widget* tile : getEditorSettingsList())
      editorBox_.pack_start(*tile);
    return editorBox_;
  }

  EnglishTexts texts_;
  Gtk::Box editorBox_;
};

std::string iconOf(Gtk::Widget& row) {
  // Takes the first image below the row; at() throws when there is none.
  return findAll<Gtk::Image>(row).at(0)->property_icon_name().get_value();
}

TEST_F(SettingsScreenTest, RowsComeInOrderAndLinksOpenTheirScreens) {
  // The routes get a placeholder page, so a click can navigate and change the location without
  // building the real screens.
  for (const InRoute* route : {&routeGroupedAreas(), &routeInfo(), &routeAppInfo()}) {
    shell_->router().addRoute(*route, [](const RouteContext&) -> std::optional<RoutePage> {
      return RoutePage{.main = Gtk::make_managed<Gtk::Label>("page")};
    });
  }
  SettingsScreen screen;
  // The row container is reached through the first separator, whose parent it is.
  auto* list = findAll<Gtk::Separator>(screen).at(0)->get_parent();
  std::vector<std::string> rows;
  for (Gtk::Widget* row : dynamic_cast<Gtk::Container&>(*list).get_children())
    rows.push_back(dynamic_cast<Gtk::Separator*>(row) ? "---" : row->get_accessible()->get_name());
  const auto text = [](const char* key) { return tr(key); };
  // The label lists the values other than the current one, so the expected strings also fix the
  // starting state: a font scale outside "1.1; 1.2; 1.3" and a maximum width outside "1000.0;
  // 1100.0".
  const auto valueRow = [](const char* key, const char* others) {
    return tr(key, {{"list", others}});
  };
  EXPECT_EQ(rows, (std::vector<std::string>{
                      text("app.settings.groupedAreas"),
                      "---",
                      tr("app.settings.lang", {{"lang", "en"}}),
                      text("app.settings.hideTags"),
                      text("app.settings.hideLabels"),
                      text("app.settings.moveToArea"),
                      "---",
                      text("app.settings.hideEdPanel"),
                      text("app.settings.bottomEdPanel"),
                      text("app.settings.isSerif"),
                      valueRow("app.settings.lineHeight", "1.0; 1.15; 1.5"),
                      valueRow("app.settings.fontScale", "1.1; 1.2; 1.3"),
                      valueRow("app.settings.maxWidth", "1000.0; 1100.0"),
                      text("app.settings.twoPanelEnabled"),
                      text("app.settings.sideRight"),
                      "---",
                      text("app.settings.devMode"),
                      "---",
                      text("app.settings.isDark"),
                      text("app.settings.readonly"),
                      text("info.about.title"),
                      text("info.app.title"),
                  }));

  const std::map<std::string, const InRoute*> links = {
      {text("app.settings.groupedAreas"), &routeGroupedAreas()},
      {text("info.about.title"), &routeInfo()},
      {text("info.app.title"), &routeAppInfo()},
  };
  // Goes through every button in the list and skips those whose name is not one of the three
  // links.
  for (Gtk::Button* button : findAll<Gtk::Button>(*list)) {
    const auto link = links.find(button->get_accessible()->get_name());
    if (link == links.end())
      continue;
    button->clicked();
    EXPECT_EQ(shell_->router().location(), link->second->path()) << link->first;
  }
}

TEST_F(SettingsScreenTest, EachToggleTileTogglesExactlyItsOwnSetting) {
  struct Case {
    const char* key;
    bool AppSettings::*field;
  };
  // In the order the screen shows them.
  const std::vector<Case> cases = {
      {"app.settings.hideTags", &AppSettings::hideTags},
      {"app.settings.hideLabels", &AppSettings::hideLabels},
      {"app.settings.moveToArea", &AppSettings::moveToArea},
      {"app.settings.hideEdPanel", &AppSettings::hideEdPanel},
      {"app.settings.bottomEdPanel", &AppSettings::bottomEdPanel},
      {"app.settings.isSerif", &AppSettings::isSerif},
      {"app.settings.twoPanelEnabled", &AppSettings::twoPanelEnabled},
      {"app.settings.sideRight", &AppSettings::sideRight},
      {"app.settings.devMode", &AppSettings::devMode},
      {"app.settings.isDark", &AppSettings::isDark},
      {"app.settings.readonly", &AppSettings::readonly},
  };
  SettingsScreen screen;
  const auto tiles = findAll<ToggleTile>(screen);
  // The tiles are paired with the cases by index below, so differing counts must stop the test
  // here.
  ASSERT_EQ(tiles.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    ToggleTile& tile = *tiles[i];
    EXPECT_EQ(tile.label().get_text(), tr(c.key));
    // The switch carries the row's name for screen readers.
    EXPECT_EQ(tile.valueSwitch().get_accessible()->get_name(), tr(c.key));
    EXPECT_FALSE(tile.valueSwitch().get_active()) << c.key;
    // A copy of the whole state with one field changed. Comparing all of it shows that the right
    // field was set and that no other moved. Earlier toggles stay on, so the copy is taken anew in
    // each round.
    AppSettings expected = settings_->state();
    expected.*(c.field) = true;
    tile.valueSwitch().set_active(true);  // as a click on the switch does
    EXPECT_EQ(settings_->state(), expected) << c.key;
    EXPECT_TRUE(tile.valueSwitch().get_active()) << c.key;
  }
}

TEST_F(SettingsScreenTest, FitsTheNarrowestWindowInEveryLanguage) {
  for (const char* lang : {"en", "ru"}) {
    // Translations are replaced before the screen is built, so that its labels are created in the
    // language being measured.
    setCurrentTranslations(Translations::load(assetsDir() / "i18n", lang, "en"));
    SettingsScreen screen;
    int minimum = 0;
    int natural = 0;
    screen.get_preferred_width(minimum, natural);
    // The minimum width is the least GTK can give the screen; above 360 it could not fit a window
    // that narrow.
    EXPECT_LE(minimum, 360) << lang;
  }
}

TEST_F(SettingsScreenTest, SwitchFollowsTheSettingWithoutTogglingItAgain) {
  const auto tiles = findAll<ToggleTile>(editorTiles());
  // The first two editor tiles belong to these settings, in this order.
  ToggleTile& hideEdPanel = *tiles.at(0);
  ToggleTile& bottomEdPanel = *tiles.at(1);
  int changes = 0;
  const auto counting = settings_->listen([&](const AppSettings&) { ++changes; });

  settings_->toggleHideEdPanel();
  EXPECT_TRUE(hideEdPanel.valueSwitch().get_active());
  EXPECT_FALSE(bottomEdPanel.valueSwitch().get_active());
  settings_->toggleHideEdPanel();
  EXPECT_FALSE(hideEdPanel.valueSwitch().get_active());
  EXPECT_FALSE(settings_->state().hideEdPanel);
  // Two toggles, two changes. If moving the switch to follow the state also counted as a user's
  // click, it would toggle the setting again, giving more changes and a wrong final state.
  EXPECT_EQ(changes, 2);
}

TEST_F(SettingsScreenTest, ValueTilesNameTheOtherValuesAndStepOnActivation) {
  // Moves the font scale on to 1.1 first, so that its case starts from a value with others on both
  // sides.
  settings_->toggleFontScale();
  ASSERT_EQ(settings_->state().fontScale, 1.1);
  const auto tiles = findAll<ValueTile>(editorTiles());
  ASSERT_EQ(tiles.size(), 3u);
  struct Case {
    const char* key;
    double AppSettings::*field;
    const char* others;
    const char* current;
    double next;
    const char* othersAfter;
    const char* currentAfter;
  };
  // Activation steps to the next larger value and wraps at the end: line height goes from 1.3 to
  // 1.5, while the maximum width goes from 1200.0 back to 1000.0. The value just left joins the
  // listed others, which stay in ascending order.
  const std::vector<Case> cases = {
      {"app.settings.lineHeight", &AppSettings::lineHeight, "1.0; 1.15; 1.5", "1.3", 1.5,
       "1.0; 1.15; 1.3", "1.5"},
      {"app.settings.fontScale", &AppSettings::fontScale, "1.0; 1.2; 1.3", "1.1", 1.2,
       "1.0; 1.1; 1.3", "1.2"},
      {"app.settings.maxWidth", &AppSettings::maxWidth, "1000.0; 1100.0", "1200.0", 1000.0,
       "1100.0; 1200.0", "1000.0"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    ValueTile& tile = *tiles[i];
    const std::string label = tr(c.key, {{"list", c.others}});
    // Each value tile shows two texts, the label with the other values and then the current value.
    EXPECT_EQ(labelTexts(tile), (std::vector<std::string>{label, c.current})) << c.key;
    EXPECT_EQ(tile.get_accessible()->get_name(), label);

    tile.clicked();
    EXPECT_EQ(settings_->state().*(c.field), c.next) << c.key;
    EXPECT_EQ(labelTexts(tile),
              (std::vector<std::string>{tr(c.key, {{"list", c.othersAfter}}), c.currentAfter}))
        << c.key;
  }
}

TEST(FormatSettingValue, WritesAtLeastOneDecimalInAnyLocale) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole numbers gain ".0", fractions keep their digits, and a large value such as 1e6 is written
  // out in full, without an exponent.
  for (const Case c : {Case{1.0, "1.0"}, Case{1.15, "1.15"}, Case{1200.0, "1200.0"},
                       Case{1e6, "1000000.0"}, Case{0.5, "0.5"}, Case{-2.0, "-2.0"}})
    EXPECT_EQ(formatSettingValue(c.value), c.text);
}

TEST_F(SettingsScreenTest, LanguageSheetOffersTheOtherLanguageAndClosesOnChoice) {
  SettingsScreen screen;
  SelectLangTile& langTile = *findAll<SelectLangTile>(screen).at(0);
  langTile.clicked();
  pumpEvents();
  ASSERT_TRUE(shell_->sheetOpen());
  const auto modals = findAll<SelectLangModal>(*shell_);
  ASSERT_EQ(modals.size(), 1u);
  // Keyed by accessible name. Two rows with the same name would collapse into one, which the count
  // below would reveal.
  std::map<std::string, Gtk::Button*> rows;
  for (Gtk::Button* row : findAll<Gtk::Button>(*modals[0]))
    rows[row->get_accessible()->get_name()] = row;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(labelTexts(*rows.at("en")), std::vector<std::string>{"en"});
  // The current language cannot be chosen again, so its row is insensitive and has a different
  // icon.
  EXPECT_FALSE(rows.at("en")->is_sensitive());
  EXPECT_EQ(iconOf(*rows.at("en")), "preferences-desktop-locale-symbolic");
  EXPECT_TRUE(rows.at("ru")->is_sensitive());
  EXPECT_EQ(iconOf(*rows.at("ru")), "web-browser-symbolic");

  // The choice is stored and the sheet closed within this call, before events are pumped. Do not
  // use the collected rows afterwards, as they belonged to the sheet.
  rows.at("ru")->clicked();
  EXPECT_EQ(settings_->state().lang, "ru");
  EXPECT_FALSE(shell_->sheetOpen());
  pumpEvents();
  // The tile behind the sheet takes over the new language code in its name without the screen
  // being rebuilt.
  EXPECT_EQ(langTile.get_accessible()->get_name(), tr("app.settings.lang", {{"lang", "ru"}}));
}

}  // namespace
}  // namespace zorv::testing
