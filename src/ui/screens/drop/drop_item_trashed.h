#pragma once

#include <gtkmm/button.h>

#include <memory>
#include <string>

#include "notes/drop_list_row.h"

namespace zorv {

// A drop in the trash: a rounded tile with its icons in their trash form, title and preview;
// a click offers to restore or delete it.
class DropItemTrashed : public Gtk::Button {
 public:
  // `previewText`: the leading lines of the drop's text (DropListCubit::previewText).
  DropItemTrashed(std::shared_ptr<const DropListRow> drop, const std::string& previewText);

 private:
  std::shared_ptr<const DropListRow> row_;
};

}  // namespace zorv
