#pragma once

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include "ui/screens/settings/area_group_tabs.h"

namespace zorv {

// Sorting the known areas into the area groups: a row of tabs, one page per group.
class GroupedAreasScreen : public Gtk::Box {
 public:
  GroupedAreasScreen();

 private:
  AreaGroupTabs tabs_;
  Gtk::Stack pages_;
};

}  // namespace zorv
