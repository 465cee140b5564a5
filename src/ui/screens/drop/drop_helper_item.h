#pragma once

#include <gtkmm/button.h>
#include <gtkmm/gesture.h>

#include <functional>

#include "documents/drop_doc.h"

namespace zorv {

// One drop of the reading list: its icons, title and a short preview with its area.
class DropHelperItem : public Gtk::Button {
 public:
  // `onMenu` runs on a long press or a right click; the click that ends a long press is not one.
  DropHelperItem(const DropDoc& drop, std::function<void()> onOpen, std::function<void()> onMenu);

 private:
  std::function<void()> onOpen_;
  std::function<void()> onMenu_;
  Glib::RefPtr<Gtk::Gesture> longPress_;
};

}  // namespace zorv
