#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>

#include <optional>

#include "documents/doc_enums.h"
#include "runtime/subscription.h"

namespace zorv {

// The two icons in front of a document in a list: its kind above, its state below (in the
// trash, the app read-only, the document read-only, or editable).
class DocLeadingIcons : public Gtk::Box {
 public:
  DocLeadingIcons(DocType type, std::optional<DropType> dropType, bool docReadonly, bool trashed);

 private:
  void showState(bool appReadonly);

  bool docReadonly_;
  bool trashed_;
  Gtk::Image kind_;
  Gtk::Image state_;
  Subscription settings_;
};

}  // namespace zorv
