/*
 * Shows the current language as a button row and opens the language sheet when it is clicked. The
 * constructor fills the label once and then follows the settings cubit; lang_ remembers the
 * language on display, so changes to other settings leave the label alone.
 */
#include "ui/screens/settings/select_lang_tile.h"

#include "app/translations.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/screens/settings/select_lang_modal.h"

namespace zorv {

SelectLangTile::SelectLangTile() {
  icon_.set_from_icon_name("preferences-desktop-locale-symbolic", Gtk::ICON_SIZE_BUTTON);
  icon_.set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  label_.set_xalign(0);
  label_.set_line_wrap(true);
  box_.pack_start(icon_, Gtk::PACK_SHRINK);
  box_.pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
  add(box_);
  set_relief(Gtk::RELIEF_NONE);
  showLang(appSettingsCubit().state().lang);
  settings_ = appSettingsCubit().listen([this](const AppSettings& state) {
    if (state.lang != lang_)
      showLang(state.lang);
  });
}

void SelectLangTile::showLang(const std::string& lang) {
  lang_ = lang;
  label_.set_text(tr("app.settings.lang", {{"lang", lang}}));
  // The button's child is a box, so its accessible name is set by hand and has to follow the text.
  get_accessible()->set_name(label_.get_text());
}

void SelectLangTile::on_clicked() {
  Gtk::Button::on_clicked();
  openBottomSheet(Gtk::make_managed<SelectLangModal>());
}

}  // namespace zorv
