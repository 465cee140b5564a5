#pragma once

#include <gtkmm/scrolledwindow.h>

namespace zorv {

// The scroller of a bottom sheet: as tall as its content at the width the sheet gets, up to its
// maximum content height. GTK's own natural height of a scrolled window is the content's height
// at its narrowest, which left an empty band under sheets with wrapping text on wide windows.
class SheetScroller : public Gtk::ScrolledWindow {
 public:
  explicit SheetScroller(int maxHeight);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
};

}  // namespace zorv
