#pragma once

#include <gtkmm/box.h>

namespace zorv {

// The reading-list sheet for the drop being edited: a switch row per known area; each toggle
// saves the drop's reading list at once.
class SetReadInModal : public Gtk::Box {
 public:
  SetReadInModal();
};

}  // namespace zorv
