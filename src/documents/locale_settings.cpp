/*
 * Keeps the locale in a function-local static built on first use; a reference from defaultLocale()
 * shows later changes.
 */
#include "documents/locale_settings.h"

namespace zorv {
namespace {

std::string& localeStorage() {
  static std::string lang = "en";
  return lang;
}

}  // namespace

void setDefaultLocale(std::string_view lang) {
  localeStorage() = std::string(lang);
}

const std::string& defaultLocale() {
  return localeStorage();
}

}  // namespace zorv
