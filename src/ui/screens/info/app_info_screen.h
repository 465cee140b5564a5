#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace zorv {

// Facts about the running application: the window size in logical pixels.
class AppInfoScreen : public Gtk::Box {
 public:
  AppInfoScreen();

 private:
  void showWindowSize();

  Gtk::Label screenSize_;
};

}  // namespace zorv
