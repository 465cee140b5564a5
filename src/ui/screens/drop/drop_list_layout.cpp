#include "ui/screens/drop/drop_list_layout.h"

namespace zorv {

DropListLayout::DropListLayout() {
  // The scrolled window then judges by the natural height whether the content fits.
  set_vscroll_policy(Gtk::SCROLL_NATURAL);
}

void DropListLayout::setContentSize(int width, int height) {
  guint oldWidth = 0;
  guint oldHeight = 0;
  get_size(oldWidth, oldHeight);
  if (static_cast<int>(oldWidth) == width && static_cast<int>(oldHeight) == height)
    return;
  set_size(width, height);
  // GTK caches the natural height until a resize is queued.
  if (static_cast<int>(oldHeight) != height)
    queue_resize();
}

void DropListLayout::get_preferred_height_vfunc(int& minimum, int& natural) const {
  guint width = 0;
  guint height = 0;
  get_size(width, height);
  minimum = 0;
  natural = static_cast<int>(height);
}

void DropListLayout::get_preferred_height_for_width_vfunc(int /*width*/, int& minimum,
                                                          int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}

}  // namespace zorv
