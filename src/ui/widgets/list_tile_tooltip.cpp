/*
 * Builds a flat button from an icon and a wrapping label, and keeps the label's text in value_ so
 * that a click can copy exactly what the row shows.
 */
#include "ui/widgets/list_tile_tooltip.h"

#include <gtkmm/box.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "app/translations.h"
#include "ui/frame/ui_context.h"

namespace zorv {

ListTileTooltip::ListTileTooltip(std::string icon, std::string value, std::string tooltipKey)
    : value_(std::move(value)) {
  set_relief(Gtk::RELIEF_NONE);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  // Reads value_, because the value parameter was already moved from in the initialiser list.
  auto* label = Gtk::make_managed<Gtk::Label>(value_);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  add(*box);
  // Translated once, here: a row that is already built keeps its wording if the language changes.
  const std::string tooltip = tr(tooltipKey);
  set_tooltip_text(tooltip);
  // "Words: 15": the value alone does not say what it counts.
  get_accessible()->set_name(tooltip + ": " + value_);
  get_accessible()->set_description(tooltip);
  show_all_children();
}

void ListTileTooltip::on_clicked() {
  Gtk::Button::on_clicked();
  Gtk::Clipboard::get()->set_text(value_);
}

}  // namespace zorv
