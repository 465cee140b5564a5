#pragma once

#include <gtkmm/box.h>

namespace zorv {

// The about screen: the app bar with a back button and a short text with a link to the maker's
// web site.
class InfoScreen : public Gtk::Box {
 public:
  InfoScreen();
};

}  // namespace zorv
