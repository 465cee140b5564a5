#pragma once

#include <gtkmm/button.h>

#include <memory>

#include "documents/flow_doc.h"

namespace zorv {

// A flow in the trash: its icons, title, preview and tags. A click offers to restore it or
// delete it for ever.
class FlowItemTrashed : public Gtk::Button {
 public:
  explicit FlowItemTrashed(std::shared_ptr<const FlowDoc> doc);

 private:
  std::shared_ptr<const FlowDoc> doc_;
};

}  // namespace zorv
