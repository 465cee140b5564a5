#pragma once

#include <gtkmm/cssprovider.h>

#include "app/common_text_sizes.h"

namespace zorv {

// The light and the dark GTK CSS of the application, and the base text size by window width.
class Theme {
 public:
  Theme();
  ~Theme();
  Theme(const Theme&) = delete;
  Theme& operator=(const Theme&) = delete;

  void apply(bool isDark);
  bool isDark() const { return isDark_; }
  // Updates the base text size when the window's width moves into another band; true then.
  bool setWindowWidth(double width);
  const CommonTextSizes& textSizes() const { return sizes_; }

 private:
  Glib::RefPtr<Gtk::CssProvider> colors_;
  Glib::RefPtr<Gtk::CssProvider> sizesProvider_;
  CommonTextSizes sizes_;
  bool isDark_ = false;
  bool applied_ = false;
};

}  // namespace zorv
