#pragma once

#include <glibmm/ustring.h>
#include <gtkmm/window.h>

namespace zorv {

// Titles the window. A header bar with a close button fits GNOME Shell and Wayland; other X11
// window managers draw their own title bar, so there the window gets a plain title.
void setUpTitleBar(Gtk::Window& window, const Glib::ustring& title);

}  // namespace zorv
