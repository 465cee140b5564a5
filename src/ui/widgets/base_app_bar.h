#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <vector>

namespace zorv {

// The bar at the top of a screen: an optional leading control, the title (or a control in its
// place) and the actions at the end.
class BaseAppBar : public Gtk::Box {
 public:
  struct Options {
    // Managed widgets handed over to the bar.
    Gtk::Widget* leading = nullptr;
    std::string title{};
    Gtk::Widget* titleView = nullptr;
    std::vector<Gtk::Widget*> actions{};
    // The title is a translation key.
    bool isKey = false;
    bool isAlternate = false;
  };
  explicit BaseAppBar(Options options);

  // A back button (Navigate::back) for `leading`.
  static Gtk::Widget* backButton();

 private:
  Gtk::Label title_;
};

}  // namespace zorv
