#pragma once

#include <gtkmm/widget.h>

#include <vector>

namespace zorv {

// The tiles of the editor's settings, top to bottom: panel placement, typeface, line height, font
// scale, page width and the two-panel layout. Managed; the caller adds them to its list.
std::vector<Gtk::Widget*> getEditorSettingsList();

}  // namespace zorv
