#pragma once

#include <gtkmm/box.h>

namespace zorv {

// A developer screen for trying out the list editor on sample entries.
class TestScreen : public Gtk::Box {
 public:
  TestScreen();
};

}  // namespace zorv
