#pragma once

#include <string>
#include <string_view>

namespace zorv {

// The process-wide locale of date and number formatting ("en" until set). Set on the main loop,
// at start-up and when the user changes the language.
void setDefaultLocale(std::string_view lang);
const std::string& defaultLocale();

}  // namespace zorv
