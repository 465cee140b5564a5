/*
 * A row with an optional icon, a title and a switch, where the title is bold while the switch is
 * on. When the user moves the switch, the property handler restyles the title and reports the
 * value; setValue restyles it without a report. The switch holds the current value, params_.value
 * only the starting one.
 */
#include "ui/widgets/toggle_value_tile.h"

#include <gtkmm/image.h>
#include <pangomm/attrlist.h>

#include "app/translations.h"
#include "ui/frame/ui_context.h"

namespace zorv {

ToggleValueTile::ToggleValueTile(Params params)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12), params_(std::move(params)) {
  if (!params_.icon.empty()) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(params_.icon, Gtk::ICON_SIZE_BUTTON);
    image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
    pack_start(*image, Gtk::PACK_SHRINK);
  }
  title_.set_text(params_.isKey ? tr(params_.title) : params_.title);
  title_.set_xalign(0);
  title_.set_single_line_mode(true);
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  title_.set_hexpand(true);
  title_.set_mnemonic_widget(switch_);
  pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  switch_.set_valign(Gtk::ALIGN_CENTER);
  switch_.get_accessible()->set_name(title_.get_text());
  // The title is cut with an ellipsis in a narrow row, so the tooltip carries it in full.
  switch_.set_tooltip_text(title_.get_text());
  pack_end(switch_, Gtk::PACK_SHRINK);
  set_margin_start(12);
  set_margin_end(12);
  set_margin_top(4);
  set_margin_bottom(4);
  setValue(params_.value);
  show_all_children();
  switch_.property_active().signal_changed().connect([this] {
    if (following_)
      return;
    const bool value = switch_.get_active();
    emphasise(value);
    // Last: the handler may hide or replace this row.
    if (params_.onChanged)
      params_.onChanged(value);
  });
}

void ToggleValueTile::setValue(bool value) {
  following_ = true;
  switch_.set_active(value);
  following_ = false;
  // Not left to the signal: its handler returns early while following_ is set, and setting an
  // unchanged value emits nothing.
  emphasise(value);
}

void ToggleValueTile::emphasise(bool on) {
  // Starts empty each time: setting an empty list is what takes the bold off again.
  Pango::AttrList attributes;
  if (on) {
    auto bold = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
    attributes.insert(bold);
  }
  title_.set_attributes(attributes);
}

}  // namespace zorv
