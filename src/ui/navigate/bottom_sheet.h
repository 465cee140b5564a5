#pragma once

#include <gtkmm/widget.h>

#include <functional>

namespace zorv {

// Opens `content` (managed; the sheet owns it) in a modal sheet rising from the bottom of the
// window, at most 70 % of the window high. Escape or a click beside it closes it.
void openBottomSheet(Gtk::Widget* content, std::function<void()> onClosed = {});
void closeBottomSheet();

}  // namespace zorv
