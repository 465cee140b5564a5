#pragma once

#include <glib.h>
#include <gtkmm/dialog.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>

namespace zorv::testing {

// Runs the loop until `done` holds (key derivation runs on a worker and comes back through the
// loop); false after `limit`, generous for loaded machines.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::seconds limit = std::chrono::seconds(60)) {
  const gint64 end = g_get_monotonic_time() + limit.count() * 1'000'000;
  while (!done()) {
    if (g_get_monotonic_time() > end)
      return false;
    while (Gtk::Main::events_pending())
      Gtk::Main::iteration(false);
    if (!done())
      g_usleep(1'000);
  }
  return true;
}

// The dialog on screen, if any.
inline Gtk::Dialog* shownDialog() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels())
    if (auto* dialog = dynamic_cast<Gtk::Dialog*>(window); dialog && dialog->get_visible())
      return dialog;
  return nullptr;
}

}  // namespace zorv::testing
