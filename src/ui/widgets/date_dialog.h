#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zorv {

// The document date dialog: a calendar limited to 1 January 1950 .. today, starting on `current`
// when that is a valid day not after today. `onResult` runs exactly once: none when the dialog
// closed without a value, "" for the reset button, else the chosen day as "yyyy-MM-dd". With a
// `createdAt` timestamp, a button offers the document's creation day.
void showStyledDatePicker(std::string createdAt, std::string current,
                          std::function<void(std::optional<std::string>)> onResult);

}  // namespace zorv
