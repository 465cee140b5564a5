#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <string>

namespace zorv {

// A button with an icon and a text whose icon turns into a spinner, and which cannot be pressed
// again, while its work runs.
class BusyButton : public Gtk::Button {
 public:
  BusyButton(const std::string& icon, const std::string& text);

  void setBusy(bool busy);
  bool busy() const { return busy_; }

 private:
  Gtk::Box box_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Image icon_;
  Gtk::Spinner spinner_;
  Gtk::Label label_;
  bool busy_ = false;
};

}  // namespace zorv
