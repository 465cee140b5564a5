#include "launcher/title_bar.h"

#include <gdk/gdkx.h>
#include <gtkmm/headerbar.h>

#include <string_view>

namespace zorv {
namespace {

bool usesHeaderBar(Gtk::Window& window) {
  GdkScreen* screen = window.get_screen()->gobj();
  if (!GDK_IS_X11_SCREEN(screen))
    return true;
  return std::string_view(gdk_x11_screen_get_window_manager_name(screen)) == "GNOME Shell";
}

}  // namespace

void setUpTitleBar(Gtk::Window& window, const Glib::ustring& title) {
  // The window's own title names it for the accessibility tree and the task switcher either way.
  window.set_title(title);
  if (!usesHeaderBar(window))
    return;
  auto* bar = Gtk::make_managed<Gtk::HeaderBar>();
  bar->set_title(title);
  bar->set_show_close_button(true);
  bar->show();
  window.set_titlebar(*bar);
}

}  // namespace zorv
