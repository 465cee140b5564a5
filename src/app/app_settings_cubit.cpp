/*
 * Keeps the current preferences in memory and in the settings box together. The constructor loads
 * the saved record; afterwards each setter or toggle derives one new value from the current state
 * and passes it to change, which builds the full settings, saves them and publishes them.
 */
#include "app/app_settings_cubit.h"

#include <exception>
#include <string>

#include "documents/app_rules.h"
#include "runtime/logger.h"

namespace zorv {

namespace {

// Catches parse errors and wrong types alike, so a damaged record cannot stop start-up. Nothing is
// written here.
AppSettings readSaved(const SettingsBox& box) {
  try {
    return AppSettings::fromString(box.get(AppSettingsCubit::kKey));
  } catch (const std::exception& error) {
    logWarning(std::string("saved app settings do not read, using defaults: ") + error.what());
    return {};
  }
}

// Converts only A to Z, independent of the locale; other bytes, including those of UTF-8
// sequences, stay as they are.
std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

// The base starts from plain defaults, and the saved settings then replace them.
AppSettingsCubit::AppSettingsCubit(SettingsBox& appBox) : Cubit(AppSettings{}), box_(appBox) {
  emit(readSaved(box_));
}

void AppSettingsCubit::change(const AppSettings::Changes& changes) {
  AppSettings next = state().copyWith(changes);
  // A failed write must not undo the change on screen; it is logged and the next change retries.
  try {
    // The whole record is written, not just the changed field, so a later successful save also
    // stores changes whose own save failed.
    box_.put(kKey, next.toString());
  } catch (const std::exception& error) {
    logError(std::string("saving app settings failed: ") + error.what());
  }
  // The move comes last because the save above still reads next.
  emit(std::move(next));
}

// "EN" is taken as "en". An unknown language returns before change, so nothing is saved or
// published.
void AppSettingsCubit::setLang(std::string_view lang) {
  std::string lower = asciiLower(lang);
  if (!appLangs().contains(lower))
    return;
  change({.lang = std::move(lower)});
}

void AppSettingsCubit::toggleReadOnly() {
  change({.readonly = !state().readonly});
}
void AppSettingsCubit::toggleTheme() {
  change({.isDark = !state().isDark});
}
void AppSettingsCubit::toggleHideEdPanel() {
  change({.hideEdPanel = !state().hideEdPanel});
}
void AppSettingsCubit::toggleHideLabels() {
  change({.hideLabels = !state().hideLabels});
}
void AppSettingsCubit::toggleHideTags() {
  change({.hideTags = !state().hideTags});
}
void AppSettingsCubit::toggleBottomEdPanel() {
  change({.bottomEdPanel = !state().bottomEdPanel});
}
void AppSettingsCubit::toggleMoveToArea() {
  change({.moveToArea = !state().moveToArea});
}
void AppSettingsCubit::toggleDevMode() {
  change({.devMode = !state().devMode});
}
void AppSettingsCubit::toggleIsSerif() {
  change({.isSerif = !state().isSerif});
}
void AppSettingsCubit::toggleTwoPanelEnabled() {
  change({.twoPanelEnabled = !state().twoPanelEnabled});
}
void AppSettingsCubit::toggleSideRight() {
  change({.sideRight = !state().sideRight});
}
void AppSettingsCubit::toggleFontScale() {
  // Steps through the list from the current value: 1.2 becomes 1.3, then 1.0.
  change({.fontScale = nextInList(kFontScales, state().fontScale)});
}
void AppSettingsCubit::toggleLineHeight() {
  change({.lineHeight = nextInList(kLineHeights, state().lineHeight)});
}
void AppSettingsCubit::toggleMaxWidth() {
  change({.maxWidth = nextInList(kMaxWidths, state().maxWidth)});
}

}  // namespace zorv
