#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "documents/config_map_item.h"

namespace zorv {

// The language tag of a POSIX locale name: "de_AT.UTF-8@euro" gives "de-AT"; "C", "POSIX" and
// names that are no language give "".
std::string localeLanguageTag(std::string_view localeName);

// The languages a book is offered in: the interface languages, then the system's language when
// it is another one; each shown by its name in `displayLanguage`.
ConfigMapOptions bookLanguageOptions(const std::vector<std::string>& appLanguages,
                                     std::string_view systemLocale,
                                     std::string_view displayLanguage);

}  // namespace zorv
