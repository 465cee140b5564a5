#pragma once

#include <gtkmm/button.h>

#include <memory>

#include "documents/drop_doc.h"

namespace zorv {

// A drop in the trash: a rounded tile with its icons in their trash form, title and preview;
// a click offers to restore or delete it.
class DropItemTrashed : public Gtk::Button {
 public:
  explicit DropItemTrashed(std::shared_ptr<const DropDoc> doc);

 private:
  std::shared_ptr<const DropDoc> doc_;
};

}  // namespace zorv
