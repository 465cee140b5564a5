#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/gesture.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

#include "documents/drop_doc.h"

namespace zorv {

// The information row of a drop: created and changed times, then one of the counts of its plain
// text (characters first). A click on the count shows the next one, a long press (or the menu
// key) goes back to the characters.
class DropTextCounts : public Gtk::Box {
 public:
  explicit DropTextCounts(const DropDoc& drop);

 private:
  struct Count {
    const char* icon;
    std::string text;
    std::string description;
  };
  void showCount(std::size_t index);

  std::vector<Count> counts_;
  std::size_t shown_ = 0;
  Gtk::Button countButton_;
  Gtk::Box countBox_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Image countIcon_;
  Gtk::Label countText_;
  Glib::RefPtr<Gtk::Gesture> longPress_;
};

}  // namespace zorv
