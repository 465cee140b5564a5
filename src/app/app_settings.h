#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "documents/json.h"

namespace zorv {

// The steps of the three real settings; a change moves to the next value and wraps around.
inline constexpr std::array<double, 4> kFontScales = {1.0, 1.1, 1.2, 1.3};
inline constexpr std::array<double, 4> kLineHeights = {1.0, 1.15, 1.3, 1.5};
inline constexpr std::array<double, 3> kMaxWidths = {1000.0, 1100.0, 1200.0};

// The value after `current` in the list, wrapping around; the first value when `current` is not
// one of them.
double nextInList(std::span<const double> values, double current);

// The user's preferences.
struct AppSettings {
  std::string lang = "en";
  bool readonly = false;
  bool isDark = false;
  bool hideEdPanel = false;
  bool hideLabels = false;
  bool hideTags = false;
  bool bottomEdPanel = false;
  bool moveToArea = false;
  bool devMode = false;
  bool isSerif = false;
  double fontScale = 1.0;
  double lineHeight = 1.3;
  double maxWidth = 1200.0;
  bool twoPanelEnabled = false;
  bool sideRight = false;

  struct Changes {
    std::optional<std::string> lang{};
    std::optional<bool> readonly{};
    std::optional<bool> isDark{};
    std::optional<bool> hideEdPanel{};
    std::optional<bool> hideLabels{};
    std::optional<bool> hideTags{};
    std::optional<bool> bottomEdPanel{};
    std::optional<bool> moveToArea{};
    std::optional<bool> devMode{};
    std::optional<bool> isSerif{};
    std::optional<double> fontScale{};
    std::optional<double> lineHeight{};
    std::optional<double> maxWidth{};
    std::optional<bool> twoPanelEnabled{};
    std::optional<bool> sideRight{};
  };

  AppSettings copyWith(const Changes& changes) const;

  // The reals are always JSON numbers with a fraction (1.0, never 1).
  Json toJson() const;
  std::string toString() const;
  // An unknown language reads as the default one; missing or null values read as defaults.
  // A boolean that is not a boolean, or a real that is not a number, throws TypeError.
  static AppSettings fromJson(const Json& json);
  // None reads as "{}". Text that is not a JSON object throws (FormatError or TypeError).
  static AppSettings fromString(const std::optional<std::string>& text);

  bool operator==(const AppSettings&) const = default;
};

}  // namespace zorv
