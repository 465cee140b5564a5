#pragma once

#include <gtkmm/widget.h>

#include <vector>

namespace zorv {

// Moves the keyboard focus by Tab (or Shift+Tab) through `order`, parts of one screen given in
// the order the user should meet them, instead of GTK's order by position. It goes on after the
// part that holds the focus (or enters at the first one); null, hidden and insensitive parts
// are passed over. False when the focus leaves the last part, so the screen's parent moves it
// on. For a container's focus handler.
bool moveFocusInOrder(const std::vector<Gtk::Widget*>& order, Gtk::DirectionType direction);

}  // namespace zorv
