/*
 * Builds the settings page once, from top to bottom, in the constructor: an app bar, then a
 * scrolled list of rows. Rows that navigate come from linkRow. Rows that flip a setting come from
 * toggleTile, which takes a key, a function that reads the value from the settings and one that
 * flips it through the cubit. The order of the add calls is the order on the screen.
 */
#include "ui/screens/settings/settings_screen.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <functional>
#include <string>

#include "app/translations.h"
#include "runtime/logger.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/settings/select_lang_tile.h"
#include "ui/widgets/base_app_bar.h"
#include "ui/widgets/editor_settings_list.h"
#include "ui/widgets/settings_tiles.h"

namespace zorv {

namespace {

// A row that leads somewhere else.
Gtk::Button* linkRow(const char* icon, const std::string& text, std::function<void()> onActivate) {
  auto* row = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  row->add(*box);
  row->set_relief(Gtk::RELIEF_NONE);
  // The button's child is a box and not a plain label, so the row's text is also given to
  // assistive technology as its name.
  row->get_accessible()->set_name(text);
  row->signal_clicked().connect(std::move(onActivate));
  return row;
}

Gtk::Widget* toggleTile(const char* key, ToggleTile::Read read, ToggleTile::Toggle toggle) {
  return Gtk::make_managed<ToggleTile>(key, std::move(read), std::move(toggle));
}

}  // namespace

SettingsScreen::SettingsScreen() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  logDebug("---------- build SettingsScreen ----------");
  pack_start(
      *Gtk::make_managed<BaseAppBar>(BaseAppBar::Options{
          .leading = BaseAppBar::backButton(), .title = "app.settings.title", .isKey = true}),
      Gtk::PACK_SHRINK);

  const auto add = [this](Gtk::Widget* row) { list_.pack_start(*row, Gtk::PACK_SHRINK); };
  // Holds add by reference. Both helpers end with the constructor, so neither may be kept in a
  // handler.
  const auto divider = [&add] { add(Gtk::make_managed<Gtk::Separator>()); };

  // linkRow takes finished text, so the key is translated here; toggleTile is handed the key
  // itself.
  add(linkRow("view-list-symbolic", tr("app.settings.groupedAreas"),
              [] { Navigate().toGroupedAreas(); }));
  divider();
  add(Gtk::make_managed<SelectLangTile>());
  add(toggleTile(
      "app.settings.hideTags", [](const AppSettings& s) { return s.hideTags; },
      [](AppSettingsCubit& c) { c.toggleHideTags(); }));
  add(toggleTile(
      "app.settings.hideLabels", [](const AppSettings& s) { return s.hideLabels; },
      [](AppSettingsCubit& c) { c.toggleHideLabels(); }));
  add(toggleTile(
      "app.settings.moveToArea", [](const AppSettings& s) { return s.moveToArea; },
      [](AppSettingsCubit& c) { c.toggleMoveToArea(); }));
  divider();
  for (Gtk::Widget* tile : getEditorSettingsList())
    add(tile);
  divider();
  add(toggleTile(
      "app.settings.devMode", [](const AppSettings& s) { return s.devMode; },
      [](AppSettingsCubit& c) { c.toggleDevMode(); }));
  divider();
  add(toggleTile(
      "app.settings.isDark", [](const AppSettings& s) { return s.isDark; },
      [](AppSettingsCubit& c) { c.toggleTheme(); }));
  add(toggleTile(
      "app.settings.readonly", [](const AppSettings& s) { return s.readonly; },
      [](AppSettingsCubit& c) { c.toggleReadOnly(); }));
  add(linkRow("help-about-symbolic", tr("info.about.title"), [] { Navigate().toInfo(); }));
  add(linkRow("dialog-information-symbolic", tr("info.app.title"), [] { Navigate().toAppInfo(); }));

  list_.set_margin_top(8);
  list_.set_margin_bottom(8);
  // Without horizontal scrolling the rows have to fit the width of the page, so long labels wrap
  // instead of running off to the side.
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.add(list_);
  pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  // GTK 3 widgets start hidden. This call comes last so that it reaches every row, including those
  // inside scroll_.
  show_all();
}

}  // namespace zorv
