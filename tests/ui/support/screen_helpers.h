#pragma once

#include <atkmm/object.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>
#include <string>

#include "ui/support/pointer_press.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {

// The shown widget of type T whose accessible name is `name`, or null.
template <typename T = Gtk::Widget>
T* findNamed(Gtk::Widget& root, const std::string& name) {
  for (T* widget : findAllNamed<T>(root, name)) {
    if (widget->is_visible())
      return widget;
  }
  return nullptr;
}

inline bool showsText(Gtk::Widget& root, const std::string& text) {
  for (Gtk::Label* label : findAll<Gtk::Label>(root)) {
    if (label->is_visible() && label->get_text() == text)
      return true;
  }
  return false;
}

inline void rightClick(Gtk::Widget& widget) {
  pressOn(widget, GDK_BUTTON_SECONDARY, std::chrono::milliseconds(0));
}

// Presses the primary button for a second, then lets go. The long press may rebuild the widget.
inline void longPress(Gtk::Widget& widget) {
  pressOn(widget, GDK_BUTTON_PRIMARY, std::chrono::seconds(1));
}

// The open modal dialog, or null.
inline Gtk::Dialog* openDialog() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    auto* dialog = dynamic_cast<Gtk::Dialog*>(window);
    if (dialog != nullptr && dialog->is_visible())
      return dialog;
  }
  return nullptr;
}

}  // namespace zorv::testing
