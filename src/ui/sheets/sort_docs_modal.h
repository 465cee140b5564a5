#pragma once

#include <gtkmm/box.h>

namespace zorv {

// The sort sheet: one row per sort field and direction that fits the filter's date condition;
// the current sort is shown but cannot be chosen. A tap sorts the lists and closes the sheet.
class SortDocsModal : public Gtk::Box {
 public:
  SortDocsModal();
};

}  // namespace zorv
