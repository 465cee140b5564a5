/*
 * Builds the tiles that show and change the editor's settings. Each tile pairs a translation key
 * with two functions: one reads its value from an AppSettings, the other asks the AppSettingsCubit
 * to change it. On/off settings use ToggleTile, while ValueTile also takes a constant such as
 * kLineHeights. The functions capture nothing, so a tile holds no reference into this function.
 */
#include "ui/widgets/editor_settings_list.h"

#include "app/app_settings.h"
#include "ui/widgets/settings_tiles.h"

namespace zorv {

// Each call makes a fresh set of tiles. They are managed, so the container they are added to owns
// them. The order of the entries is the order on the screen.
std::vector<Gtk::Widget*> getEditorSettingsList() {
  return {
      Gtk::make_managed<ToggleTile>(
          "app.settings.hideEdPanel", [](const AppSettings& s) { return s.hideEdPanel; },
          [](AppSettingsCubit& c) { c.toggleHideEdPanel(); }),
      Gtk::make_managed<ToggleTile>(
          "app.settings.bottomEdPanel", [](const AppSettings& s) { return s.bottomEdPanel; },
          [](AppSettingsCubit& c) { c.toggleBottomEdPanel(); }),
      Gtk::make_managed<ToggleTile>(
          "app.settings.isSerif", [](const AppSettings& s) { return s.isSerif; },
          [](AppSettingsCubit& c) { c.toggleIsSerif(); }),
      Gtk::make_managed<ValueTile>(
          "app.settings.lineHeight", kLineHeights,
          [](const AppSettings& s) { return s.lineHeight; },
          [](AppSettingsCubit& c) { c.toggleLineHeight(); }),
      Gtk::make_managed<ValueTile>(
          "app.settings.fontScale", kFontScales, [](const AppSettings& s) { return s.fontScale; },
          [](AppSettingsCubit& c) { c.toggleFontScale(); }),
      Gtk::make_managed<ValueTile>(
          "app.settings.maxWidth", kMaxWidths, [](const AppSettings& s) { return s.maxWidth; },
          [](AppSettingsCubit& c) { c.toggleMaxWidth(); }),
      Gtk::make_managed<ToggleTile>(
          "app.settings.twoPanelEnabled", [](const AppSettings& s) { return s.twoPanelEnabled; },
          [](AppSettingsCubit& c) { c.toggleTwoPanelEnabled(); }),
      Gtk::make_managed<ToggleTile>(
          "app.settings.sideRight", [](const AppSettings& s) { return s.sideRight; },
          [](AppSettingsCubit& c) { c.toggleSideRight(); }),
  };
}

}  // namespace zorv
