#pragma once

#include <gtkmm/button.h>
#include <gtkmm/gesture.h>

#include <memory>
#include <optional>

#include "documents/flow_doc.h"

namespace zorv {

// A flow in the flow list: a rounded tile with its icons, title and book settings as preview.
// A click opens the flow; a long press, a right click or the menu key opens its actions.
class FlowListItem : public Gtk::Button {
 public:
  FlowListItem(std::shared_ptr<const FlowDoc> doc, std::optional<bool> showOccurred, bool showArea);

 private:
  void openActions();

  std::shared_ptr<const FlowDoc> doc_;
  Glib::RefPtr<Gtk::Gesture> longPress_;
};

// The preview lines of a flow: its book settings as text with translated field names.
std::string flowPreviewText(const FlowDoc& flow);

}  // namespace zorv
