#pragma once

#include <gtkmm/button.h>
#include <gtkmm/gesture.h>

#include <functional>
#include <string>

namespace zorv {

// An icon button of the application bar, optionally with a small badge (icon or text).
class AppBarButton : public Gtk::Button {
 public:
  struct Options {
    std::string icon{};
    int size = 28;
    std::function<void()> onPressed{};
    // Also run by a right click and the menu key.
    std::function<void()> onLongPress{};
    std::string badgeIcon{};
    std::string badgeText{};
    // Also the accessible name.
    std::string tooltip{};
    bool badgeLow = false;
  };
  explicit AppBarButton(Options options);

 private:
  Options options_;
  Glib::RefPtr<Gtk::Gesture> longPress_;
};

}  // namespace zorv
