#pragma once

#include <gtkmm/button.h>

#include <functional>
#include <string>

namespace zorv {

// A tappable row of a document sheet: an icon and a text shown as plain text, never as markup.
// The text is also the row's accessible name. `bold` emphasises the text on one line.
Gtk::Button* sheetRow(const std::string& icon, const std::string& text, std::function<void()> onTap,
                      bool bold = false);

}  // namespace zorv
