#pragma once

#include <gtkmm/box.h>
#include <gtkmm/popover.h>

#include <functional>

#include "ui/widgets/app_bar_button.h"

namespace zorv {

// The list icon of the drop edit bar: a menu with the drop's flows, its reading lists and, when
// it is not already beside the editor, the reading list helper.
class ListMenuButton : public AppBarButton {
 public:
  // Opens a sheet with what the factory makes once pending saves of the drop are written, so a
  // delayed save cannot overwrite the sheet's change.
  using OpenSheet = std::function<void(std::function<Gtk::Widget*()> makeContent)>;

  explicit ListMenuButton(OpenSheet openSheet);

  Gtk::Popover& menu() { return menu_; }

 private:
  void showMenu();
  void addEntry(Gtk::Box& entries, const char* key, std::function<Gtk::Widget*()> makeContent);

  OpenSheet openSheet_;
  Gtk::Popover menu_;
};

}  // namespace zorv
