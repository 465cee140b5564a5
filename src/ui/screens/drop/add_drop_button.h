#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

namespace zorv {

// The floating button of the drop list: a small menu of the kinds of drop to create.
class AddDropButton : public Gtk::MenuButton {
 public:
  AddDropButton();

 private:
  Gtk::Image icon_;
  Gtk::Popover menu_;
  Gtk::Box entries_{Gtk::ORIENTATION_VERTICAL, 2};
};

}  // namespace zorv
