#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "documents/json.h"

namespace zorv {

enum class RunDecoration { none, underline, strike };

// How one text fragment of a Word document is set, from its Delta attributes. Every run is in
// Times New Roman without highlight.
struct DocxRunSettings {
  bool bold = false;
  bool italic = false;
  RunDecoration decoration = RunDecoration::none;  // underline wins over strike
  std::optional<std::string> colour{};             // docxColourText of "color"
  double points = 14;
  bool sized = false;  // "size" is one of small, large and huge

  bool operator==(const DocxRunSettings&) const = default;
};

DocxRunSettings docxRunSettings(const Json& attributes);

// A colour attribute's text form upper-cased, one leading "#" removed, then a leading "0X".
std::string docxColourText(const Json& colour);

// The six hexadecimal digits Word takes for a colour text: six digits as they are, three
// doubled ("ABC" → "AABBCC"), eight read as alpha first ("FF112233" → "112233"); none for
// anything else, which Word would refuse as a damaged document.
std::optional<std::string> docxHexColour(std::string_view colourText);

// Half-points, the unit of Word's font sizes.
int docxHalfPoints(double points);

}  // namespace zorv
