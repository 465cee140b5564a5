#pragma once

#include <gtkmm/widget.h>

namespace zorv {

// Managed bar buttons that show the trash instead of the lists, and leave it again.
Gtk::Widget* trashEnterButton();
Gtk::Widget* trashExitButton();

}  // namespace zorv
