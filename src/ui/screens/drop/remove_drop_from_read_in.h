#pragma once

#include <gtkmm/button.h>

#include <string>

namespace zorv {

// The entry of a reading list item's menu that takes the drop out of the filter's area's reading
// list, after asking.
class RemoveDropFromReadIn : public Gtk::Button {
 public:
  explicit RemoveDropFromReadIn(std::string dropId);

 private:
  std::string dropId_;
};

}  // namespace zorv
