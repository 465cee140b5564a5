#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

namespace zorv {

// The user's preferences: area groups, language, list and editor options, developer mode,
// theme, read-only mode and the information screens.
class SettingsScreen : public Gtk::Box {
 public:
  SettingsScreen();

 private:
  Gtk::ScrolledWindow scroll_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace zorv
