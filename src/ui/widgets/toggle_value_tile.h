#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <functional>
#include <string>

namespace zorv {

// A switch row: an optional icon, a title (emphasised while on) and a switch. Only the user's
// changes are reported; setValue follows state quietly.
class ToggleValueTile : public Gtk::Box {
 public:
  struct Params {
    std::string icon{};
    std::string title{};
    bool isKey = true;  // the title is a translation key, else shown as given
    bool value = false;
    std::function<void(bool)> onChanged{};
  };

  explicit ToggleValueTile(Params params);

  void setValue(bool value);

 private:
  void emphasise(bool on);

  Params params_;
  Gtk::Label title_;
  Gtk::Switch switch_;
  // Set while the switch follows setValue, so that this is not taken for the user's change.
  bool following_ = false;
};

}  // namespace zorv
