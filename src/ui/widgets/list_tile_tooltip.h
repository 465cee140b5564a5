#pragma once

#include <gtkmm/button.h>

#include <string>

namespace zorv {

// An information row: an icon and a value with an explaining tooltip; a tap copies the value to
// the clipboard.
class ListTileTooltip : public Gtk::Button {
 public:
  ListTileTooltip(std::string icon, std::string value, std::string tooltipKey);

 protected:
  void on_clicked() override;

 private:
  std::string value_;
};

}  // namespace zorv
