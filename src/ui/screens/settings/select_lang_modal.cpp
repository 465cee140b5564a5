/*
 * Fills a bottom sheet with one flat button per language code and marks the language in use. The
 * current language is read once while the rows are built; a click closes the sheet and passes the
 * chosen code to the settings cubit.
 */
#include "ui/screens/settings/select_lang_modal.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>

#include "documents/app_rules.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/bottom_sheet.h"

namespace zorv {

SelectLangModal::SelectLangModal() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const std::string current = appSettingsCubit().state().lang;
  const int iconSize = static_cast<int>(useCommonTextSizes().iconSize);
  for (const std::string& code : appLangs()) {
    const bool isCurrent = code == current;
    auto* row = Gtk::make_managed<Gtk::Button>();
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(
        isCurrent ? "preferences-desktop-locale-symbolic" : "web-browser-symbolic",
        Gtk::ICON_SIZE_BUTTON);
    image->set_pixel_size(iconSize);
    auto* label = Gtk::make_managed<Gtk::Label>(code);
    label->set_xalign(0);
    box->pack_start(*image, Gtk::PACK_SHRINK);
    box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    row->add(*box);
    row->set_relief(Gtk::RELIEF_NONE);
    // The button holds a box instead of a label of its own, so its accessible name is set
    // explicitly.
    row->get_accessible()->set_name(code);
    // The row of the current language cannot be clicked, so choosing always names a language other
    // than the one in use when the sheet was built.
    row->set_sensitive(!isCurrent);
    // The code is copied into the handler, which captures nothing of the modal itself.
    row->signal_clicked().connect([code] {
      // A new language rebuilds every page: the sheet goes first and nothing here is touched
      // afterwards.
      closeBottomSheet();
      appSettingsCubit().setLang(code);
    });
    pack_start(*row, Gtk::PACK_SHRINK);
  }
  set_margin_top(8);
  set_margin_bottom(8);
  show_all();
}

}  // namespace zorv
