/*
 * Makes a round menu button whose popover offers a text drop and a list drop. Each entry closes
 * the popover and then navigates to a new drop of its type. Icon sizes follow the common text
 * sizes of the interface.
 */
#include "ui/screens/drop/add_drop_button.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cmath>
#include <string>

#include "app/translations.h"
#include "documents/doc_enums.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/navigate.h"

namespace zorv {

namespace {

Gtk::Button* typeEntry(Gtk::Popover& menu, const char* icon, const std::string& text,
                       DropType type) {
  auto* entry = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  // The pixel size takes precedence over ICON_SIZE_BUTTON. It is rounded because a plain cast
  // would cut 19.6 to 19 instead of giving 20.
  image->set_pixel_size(static_cast<int>(std::lround(useCommonTextSizes().iconSize)));
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  entry->add(*box);
  entry->set_relief(Gtk::RELIEF_NONE);
  entry->get_accessible()->set_name(text);
  // The menu is captured by reference, which holds because the entry sits inside that popover, a
  // member of the button.
  entry->signal_clicked().connect([&menu, type] {
    menu.popdown();
    Navigate().toDropNew(type);
  });
  return entry;
}

}  // namespace

AddDropButton::AddDropButton() {
  const std::string name = tr("drop.add.label");
  set_tooltip_text(name);
  get_accessible()->set_name(name);
  get_style_context()->add_class("circular");
  get_style_context()->add_class("suggested-action");
  icon_.set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon_.set_pixel_size(static_cast<int>(std::lround(useCommonTextSizes().byRatio(2))));
  // In place of the menu button's own arrow.
  remove();
  add(icon_);

  entries_.set_margin_top(6);
  entries_.set_margin_bottom(6);
  entries_.set_margin_start(6);
  entries_.set_margin_end(6);
  entries_.pack_start(
      *typeEntry(menu_, "text-x-generic-symbolic", tr("drop.type.text"), DropType::text),
      Gtk::PACK_SHRINK);
  entries_.pack_start(
      *typeEntry(menu_, "view-list-bullet-symbolic", tr("drop.type.list"), DropType::list),
      Gtk::PACK_SHRINK);
  // Opening the popover shows the popover itself but not its children, so they are shown here.
  entries_.show_all();
  menu_.add(entries_);
  menu_.set_position(Gtk::POS_TOP);
  set_popover(menu_);
}

}  // namespace zorv
