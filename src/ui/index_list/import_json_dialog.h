#pragma once

#include <gtkmm/dialog.h>

#include <functional>
#include <vector>

#include "documents/json.h"

namespace zorv {

// Asks for a pasted JSON array of entries. A paste that cannot be read shows why and keeps the
// dialog open; a good one is handed over whole, the dialog closes and the count is shown.
Gtk::Dialog& importJsonDialog(std::function<void(std::vector<Json>)> onImported);

}  // namespace zorv
