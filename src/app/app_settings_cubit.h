#pragma once

#include <string_view>

#include "app/app_settings.h"
#include "runtime/cubit.h"
#include "storage/settings_box.h"

namespace zorv {

// Holds the user's preferences. Every change is saved under "app_settings" before it is
// published.
class AppSettingsCubit : public Cubit<AppSettings> {
 public:
  static constexpr const char* kKey = "app_settings";

  // Starts from the saved record. A saved record that does not read is logged and the defaults
  // are used; the box keeps it until the next change replaces it.
  explicit AppSettingsCubit(SettingsBox& appBox);

  // Takes the language when its lower-cased form is one of the app's languages; else ignored.
  void setLang(std::string_view lang);
  void toggleReadOnly();
  void toggleTheme();
  void toggleHideEdPanel();
  void toggleHideLabels();
  void toggleHideTags();
  void toggleBottomEdPanel();
  void toggleMoveToArea();
  void toggleDevMode();
  void toggleIsSerif();
  void toggleTwoPanelEnabled();
  void toggleSideRight();
  void toggleFontScale();
  void toggleLineHeight();
  void toggleMaxWidth();

 private:
  void change(const AppSettings::Changes& changes);

  SettingsBox& box_;
};

}  // namespace zorv
