/*
 * Builds one flat button holding an icon and a label, in a bold one-line form or a wrapping one.
 * The button is managed, so the container it is added to takes care of its lifetime.
 */
#include "ui/sheets/sheet_row.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <pangomm/attrlist.h>

#include <utility>

#include "ui/frame/ui_context.h"

namespace zorv {

Gtk::Button* sheetRow(const std::string& icon, const std::string& text, std::function<void()> onTap,
                      bool bold) {
  auto* row = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(text);
  label->set_xalign(0);
  label->set_hexpand(true);
  // Bold is set through an attribute and not through markup, so characters such as "<" or "&" in
  // the text need no escaping.
  if (bold) {
    Pango::AttrList attributes;
    auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
    attributes.insert(weight);
    label->set_attributes(attributes);
    label->set_single_line_mode(true);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    label->set_line_wrap(true);
    // Breaks inside a word when the word alone is wider than the row, as a long unbroken title can
    // be.
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  }
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  row->add(*box);
  row->set_relief(Gtk::RELIEF_NONE);
  // Gives the full text even where the label is cut short with an ellipsis.
  row->get_accessible()->set_name(text);
  // Connected without a test, so onTap must not be empty: calling an empty std::function throws.
  row->signal_clicked().connect(std::move(onTap));
  return row;
}

}  // namespace zorv
