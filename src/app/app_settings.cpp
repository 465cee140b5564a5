/*
 * Converts the user's preferences to and from JSON and derives changed copies of them. Reading
 * goes from fromString through fromJson, which is lenient about absent values but strict about
 * wrong types, except for the language. A new setting needs an entry in the struct, Changes,
 * copyWith, toJson and fromJson; one left out of copyWith would silently keep its old value.
 */
#include "app/app_settings.h"

#include <algorithm>

#include "documents/app_rules.h"
#include "documents/json_fields.h"
#include "documents/json_text.h"
#include "runtime/errors.h"

namespace zorv {

namespace {

// Integers pass as numbers too, so a stored 1 reads as 1.0.
double realOr(const Json& object, const std::string& key, double fallback) {
  const Json& value = member(object, key);
  if (value.is_null())
    return fallback;
  if (!value.is_number())
    throw TypeError("\"" + key + "\" must be a number, not " + value.type_name());
  return value.get<double>();
}

// Json(double) keeps the value a float, so the dump always carries a fraction.
Json real(double value) {
  return Json(static_cast<Json::number_float_t>(value));
}

}  // namespace

// The list must not be empty, because front() is the answer for both the last value and an unknown
// one. With kFontScales, 1.1 gives 1.2, 1.3 wraps to 1.0, and 1.25 also gives 1.0. The comparison
// is exact, which works for values taken from the same list.
double nextInList(std::span<const double> values, double current) {
  const auto it = std::find(values.begin(), values.end(), current);
  if (it == values.end() || std::next(it) == values.end())
    return values.front();
  return *std::next(it);
}

// An absent change keeps the current value, while a present false is a real change and overwrites
// true.
AppSettings AppSettings::copyWith(const Changes& changes) const {
  AppSettings copy = *this;
  copy.lang = changes.lang.value_or(lang);
  copy.readonly = changes.readonly.value_or(readonly);
  copy.isDark = changes.isDark.value_or(isDark);
  copy.hideEdPanel = changes.hideEdPanel.value_or(hideEdPanel);
  copy.hideLabels = changes.hideLabels.value_or(hideLabels);
  copy.hideTags = changes.hideTags.value_or(hideTags);
  copy.bottomEdPanel = changes.bottomEdPanel.value_or(bottomEdPanel);
  copy.moveToArea = changes.moveToArea.value_or(moveToArea);
  copy.devMode = changes.devMode.value_or(devMode);
  copy.isSerif = changes.isSerif.value_or(isSerif);
  copy.fontScale = changes.fontScale.value_or(fontScale);
  copy.lineHeight = changes.lineHeight.value_or(lineHeight);
  copy.maxWidth = changes.maxWidth.value_or(maxWidth);
  copy.twoPanelEnabled = changes.twoPanelEnabled.value_or(twoPanelEnabled);
  copy.sideRight = changes.sideRight.value_or(sideRight);
  return copy;
}

Json AppSettings::toJson() const {
  return Json{{"lang", lang},
              {"readonly", readonly},
              {"isDark", isDark},
              {"hideLabels", hideLabels},
              {"hideTags", hideTags},
              {"hideEdPanel", hideEdPanel},
              {"bottomEdPanel", bottomEdPanel},
              {"moveToArea", moveToArea},
              {"devMode", devMode},
              {"isSerif", isSerif},
              {"fontScale", real(fontScale)},
              {"lineHeight", real(lineHeight)},
              {"maxWidth", real(maxWidth)},
              {"twoPanelEnabled", twoPanelEnabled},
              {"sideRight", sideRight}};
}

std::string AppSettings::toString() const {
  return toJson().dump();
}

AppSettings AppSettings::fromJson(const Json& json) {
  requireObject(json, "The app settings");
  // Supplies the fallbacks for the three reals from the member initialisers, so those numbers are
  // written in one place.
  const AppSettings defaults;
  AppSettings settings;
  // The type is tested before get, which would throw on a value that is not a string. The match is
  // exact: this method does no lower-casing.
  const Json& lang = member(json, "lang");
  settings.lang = lang.is_string() && appLangs().contains(lang.get<std::string>())
                      ? lang.get<std::string>()
                      : appLangs().items().front();
  settings.readonly = boolOrFalse(json, "readonly");
  settings.isDark = boolOrFalse(json, "isDark");
  settings.hideEdPanel = boolOrFalse(json, "hideEdPanel");
  settings.hideLabels = boolOrFalse(json, "hideLabels");
  settings.hideTags = boolOrFalse(json, "hideTags");
  settings.bottomEdPanel = boolOrFalse(json, "bottomEdPanel");
  settings.moveToArea = boolOrFalse(json, "moveToArea");
  settings.devMode = boolOrFalse(json, "devMode");
  settings.isSerif = boolOrFalse(json, "isSerif");
  // The reals are not checked against the step lists: a stored 1.25 is kept, and the next
  // nextInList call on it returns the first step.
  settings.fontScale = realOr(json, "fontScale", defaults.fontScale);
  settings.lineHeight = realOr(json, "lineHeight", defaults.lineHeight);
  settings.maxWidth = realOr(json, "maxWidth", defaults.maxWidth);
  settings.twoPanelEnabled = boolOrFalse(json, "twoPanelEnabled");
  settings.sideRight = boolOrFalse(json, "sideRight");
  return settings;
}

// With no text the language is the first of appLangs(), not the struct's own initialiser, because
// fromJson sets it in either case.
AppSettings AppSettings::fromString(const std::optional<std::string>& text) {
  return fromJson(parseJsonText(text.value_or("{}")));
}

}  // namespace zorv
