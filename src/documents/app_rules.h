#pragma once

#include <string_view>

#include "documents/text_set.h"

namespace zorv {

// Languages of the user interface; the first is the default.
const TextSet& appLangs();

// ICU patterns of the characters that may be typed into an area name, a tag and the flow
// filter, and of the characters removed from an area name.
inline constexpr std::string_view kAllowRegExpArea = R"([\p{L}\p{N}_])";
inline constexpr std::string_view kAllowRegExpTag = kAllowRegExpArea;
inline constexpr std::string_view kAllowRegExpFlow = R"([\p{L}\p{N}\b])";
inline constexpr std::string_view kReplaceRegExpArea = R"([^\p{L}\p{N}_])";

// The same rules for one code point, without a regex engine.
bool isAllowedAreaChar(char32_t c);
bool isAllowedTagChar(char32_t c);
bool isAllowedFlowChar(char32_t c);

// Chooses by the window width in logical pixels: below 480 small, below 768 medium, else large.
double selectMediaQueryDouble(double windowWidth, double large, double medium, double small);

}  // namespace zorv
