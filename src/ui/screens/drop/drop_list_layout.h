#pragma once

#include <gtkmm/layout.h>

namespace zorv {

// A layout that asks for the height of its content as its natural height, as a viewport does.
// A scrolled window sizes its child first without the vertical scroll bar when the child asks
// for no height, then again with it: with classic scroll bars every allocation would give the
// rows two widths, and rows measured at the passing width would move the list.
class DropListLayout : public Gtk::Layout {
 public:
  DropListLayout();

  // Sets the size of the content.
  void setContentSize(int width, int height);

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
};

}  // namespace zorv
