#pragma once

#include <gdkmm/window.h>
#include <gtkmm/widget.h>

#include <chrono>

namespace zorv::testing {

// Keeps the GTK loop turning for about that long.
void pumpFor(std::chrono::milliseconds duration);

// A mouse button held down on the middle of a widget. The events take GTK's own path from the
// window down to the widget, as the display's would, so the widget may be replaced meanwhile:
// nothing here touches it after the press.
class PointerPress {
 public:
  PointerPress(Gtk::Widget& widget, unsigned button);

  // Lets go where the press went, as the pointer's grab makes it; when the press destroyed that
  // window, at the same spot of whatever window is there now.
  void release();

 private:
  void send(GdkEventType type, GdkWindow* window, int x, int y) const;

  unsigned button_;
  Glib::RefPtr<Gdk::Window> window_;
  int x_ = 0;
  int y_ = 0;
  // The same spot in the toplevel window.
  Glib::RefPtr<Gdk::Window> toplevel_;
  int topX_ = 0;
  int topY_ = 0;
};

// Hands a pointer event to GTK as coming from the mouse, and frees it.
void deliverPointerEvent(GdkEvent* event);

// Presses a mouse button on the middle of the widget, holds it for `hold` and lets it go.
void pressOn(Gtk::Widget& widget, unsigned button, std::chrono::milliseconds hold);

}  // namespace zorv::testing
