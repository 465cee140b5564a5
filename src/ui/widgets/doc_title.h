#pragma once

#include <gtkmm/label.h>

#include <string>

namespace zorv {

// A document's title in a list: one emphasised line in the title size, hidden when empty.
class DocTitle : public Gtk::Label {
 public:
  explicit DocTitle(const std::string& title);
};

}  // namespace zorv
