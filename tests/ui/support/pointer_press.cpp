/*
 * Builds mouse button events by hand and feeds them to GTK's dispatcher, aimed at the middle of a
 * widget. The PointerPress constructor finds the GDK window to aim at, notes the spot in that
 * window and in the toplevel, and sends the press. release() uses the first spot while that window
 * lives and otherwise looks up what now lies at the second. pressOn() joins press, hold and
 * release into one call.
 */
#include "ui/support/pointer_press.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <vector>

#include "ui/support/gui_fixture.h"

namespace zorv::testing {

// Whole pumpEvents() calls of at least 60 ms are made, so the time is overrun a little: 1000 ms
// takes up to 17 of them, some 1020 ms. A duration of zero returns without turning the loop.
void pumpFor(std::chrono::milliseconds duration) {
  const gint64 end = g_get_monotonic_time() + duration.count() * 1000;
  while (g_get_monotonic_time() < end)
    pumpEvents();
}

namespace {

// The window that receives the widget's pointer events: its own input window (a button has
// one) or the window it draws on.
GdkWindow* eventWindowOf(Gtk::Widget& widget) {
  // Searches the window tree from the widget's drawing window down for one whose user data, where
  // GTK keeps the owning widget, is this widget. The widget must be realized.
  std::vector<GdkWindow*> pending = {widget.get_window()->gobj()};
  while (!pending.empty()) {
    GdkWindow* window = pending.back();
    pending.pop_back();
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    if (owner == widget.gobj())
      return window;
    for (GList* child = gdk_window_peek_children(window); child != nullptr; child = child->next)
      pending.push_back(GDK_WINDOW(child->data));
  }
  // No window is its own, as with a label, so the one it draws on is used, which belongs to an
  // ancestor.
  return widget.get_window()->gobj();
}

// The innermost shown window at (x, y) of `window`, topmost first as GDK picks it; the point is
// moved into that window's coordinates.
GdkWindow* windowAt(GdkWindow* window, int& x, int& y) {
  for (GList* item = gdk_window_peek_children(window); item != nullptr; item = item->next) {
    GdkWindow* child = GDK_WINDOW(item->data);
    if (!gdk_window_is_visible(child))
      continue;
    int left = 0;
    int top = 0;
    gdk_window_get_position(child, &left, &top);
    // The left and top edges count as inside, the right and bottom ones do not, so adjoining
    // windows never both match.
    if (x >= left && y >= top && x < left + gdk_window_get_width(child) &&
        y < top + gdk_window_get_height(child)) {
      // Positions are relative to the parent: (50, 40) over a child at (30, 10) becomes (20, 30)
      // before the search goes deeper.
      x -= left;
      y -= top;
      return windowAt(child, x, y);
    }
  }
  return window;
}

}  // namespace

PointerPress::PointerPress(Gtk::Widget& widget, unsigned button) : button_(button) {
  GdkWindow* window = eventWindowOf(widget);
  // Takes a reference of its own, so release() can still ask whether the window was destroyed.
  window_ = Glib::wrap(window, true);
  gpointer owner = nullptr;
  gdk_window_get_user_data(window, &owner);
  // A widget without a window of its own is placed by its allocation within its ancestor's.
  x_ = widget.get_allocated_width() / 2;
  y_ = widget.get_allocated_height() / 2;
  // For a label of 100 by 40 allocated at (10, 20), the middle (50, 20) becomes (60, 40) in the
  // ancestor's window.
  if (owner != widget.gobj()) {
    x_ += widget.get_allocation().get_x();
    y_ += widget.get_allocation().get_y();
  }
  GdkWindow* top = window;
  double x = x_;
  double y = y_;
  // Each step up adds the child's offset, until a window that is not a child is reached.
  while (gdk_window_get_window_type(top) == GDK_WINDOW_CHILD) {
    gdk_window_coords_to_parent(top, x, y, &x, &y);
    top = gdk_window_get_parent(top);
  }
  toplevel_ = Glib::wrap(top, true);
  topX_ = static_cast<int>(x);
  topY_ = static_cast<int>(y);
  // Sent last, because the handlers it sets off may destroy the widget and its window.
  send(GDK_BUTTON_PRESS, window, x_, y_);
}

void PointerPress::release() {
  if (!gdk_window_is_destroyed(window_->gobj())) {
    send(GDK_BUTTON_RELEASE, window_->gobj(), x_, y_);
    return;
  }
  // Copies, since windowAt() changes the point it is given.
  int x = topX_;
  int y = topY_;
  GdkWindow* window = windowAt(toplevel_->gobj(), x, y);
  send(GDK_BUTTON_RELEASE, window, x, y);
}

void PointerPress::send(GdkEventType type, GdkWindow* window, int x, int y) const {
  GdkEvent* event = gdk_event_new(type);
  // The event owns this reference, and gdk_event_free() gives it back.
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  int originX = 0;
  int originY = 0;
  gdk_window_get_origin(window, &originX, &originY);
  event->button.x_root = originX + x;
  event->button.y_root = originY + y;
  event->button.button = button_;
  // The state tells which buttons were down just before the event: none for a press, the held one
  // for a release. Shifting by button - 1 turns the first button's mask into that of button 3 for
  // a secondary click.
  event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK << (button_ - 1) : 0;
  deliverPointerEvent(event);
}

void deliverPointerEvent(GdkEvent* event) {
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  // An event made by hand names no device, and GTK uses the device to find grabs.
  gdk_event_set_device(event, pointer);
  gdk_event_set_source_device(event, pointer);
  gtk_main_do_event(event);
  // Handlers have all run by now; the caller must not touch the event again.
  gdk_event_free(event);
}

void pressOn(Gtk::Widget& widget, unsigned button, std::chrono::milliseconds hold) {
  PointerPress press(widget, button);
  // With a hold of zero the release follows the press with no turn of the loop between them.
  pumpFor(hold);
  press.release();
  pumpEvents();
}

}  // namespace zorv::testing
