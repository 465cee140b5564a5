#pragma once

#include <gtkmm/box.h>

namespace zorv {

// The set-flows sheet for the drop being edited: each change of the selection is saved as the
// drop's flows at once.
class SetDocFlowsModal : public Gtk::Box {
 public:
  SetDocFlowsModal();
};

}  // namespace zorv
