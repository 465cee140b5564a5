#pragma once

#include <gtkmm/button.h>
#include <gtkmm/gesture.h>

#include <functional>

namespace zorv {

// Gives a button a second action, reached by holding the pointer on it, by a right click or by
// the menu key. Keep the returned gesture as long as the button lives.
Glib::RefPtr<Gtk::Gesture> onLongPress(Gtk::Button& button, std::function<void()> action);

}  // namespace zorv
