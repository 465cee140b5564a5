#pragma once

#include <gtkmm/box.h>

namespace zorv {

// Copies the drop open in the editor to the clipboard as plain text, Markdown or HTML.
class CopyAsModal : public Gtk::Box {
 public:
  CopyAsModal();
};

}  // namespace zorv
