#pragma once

#include <gtkmm/box.h>

namespace zorv {

// The language sheet: one row per language of the app; choosing another one switches to it.
class SelectLangModal : public Gtk::Box {
 public:
  SelectLangModal();
};

}  // namespace zorv
