/*
 * Connects one action to three triggers on the same button: the popup-menu signal, a press of the
 * secondary button and a long-press gesture, which the caller receives.
 */
#include "ui/widgets/long_press.h"

#include <gtkmm/gesturelongpress.h>

#include <utility>

namespace zorv {

Glib::RefPtr<Gtk::Gesture> onLongPress(Gtk::Button& button, std::function<void()> action) {
  auto shared = std::make_shared<std::function<void()>>(std::move(action));
  button.signal_popup_menu().connect([shared] {
    (*shared)();
    return true;
  });
  button.signal_button_press_event().connect(
      [shared](GdkEventButton* event) {
        if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY)
          return false;
        (*shared)();
        return true;
      },
      false);
  auto press = Gtk::GestureLongPress::create(button);
  // The handler captures a raw pointer: a RefPtr held by the gesture's own signal would be a cycle
  // that keeps the gesture alive.
  Gtk::GestureLongPress* raw = press.get();
  press->signal_pressed().connect([raw, shared](double, double) {
    // Claiming the press keeps the release from counting as a tap as well.
    raw->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
    (*shared)();
  });
  return press;
}

}  // namespace zorv
