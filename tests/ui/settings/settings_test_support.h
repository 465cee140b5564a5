/*
 * Makes the English translations from the assets folder current for one scope; on leaving,
 * default-constructed Translations take over rather than the earlier ones, so nested instances do
 * not work.
 */
#pragma once

#include <gtkmm/container.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

#include "app/assets_dir.h"
#include "app/translations.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {

// The shipped English texts while it lives.
class EnglishTexts {
 public:
  EnglishTexts() { setCurrentTranslations(Translations::load(assetsDir() / "i18n", "en", "en")); }
  ~EnglishTexts() { setCurrentTranslations(Translations()); }
  EnglishTexts(const EnglishTexts&) = delete;
  EnglishTexts& operator=(const EnglishTexts&) = delete;
};

}  // namespace zorv::testing
