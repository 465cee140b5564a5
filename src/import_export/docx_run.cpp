/*
 * Turns the Delta attributes of a text fragment into the settings of a Word run, and colour texts
 * into digits Word accepts. Colour takes two steps: docxRunSettings keeps only the normalised
 * text, and docxHexColour judges it later, so a run can have a colour set that is never written.
 */
#include "import_export/docx_run.h"

#include <algorithm>
#include <cmath>

#include "documents/text_helpers.h"

namespace zorv {
namespace {

bool isOn(const Json& attributes, const char* key) {
  const auto it = attributes.find(key);
  // Only a JSON true counts; the string "true" or the number 1 reads as off.
  return it != attributes.end() && it->is_boolean() && it->get<bool>();
}

// Lower case is refused, so a colour must have gone through docxColourText first.
bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

DocxRunSettings docxRunSettings(const Json& attributes) {
  DocxRunSettings settings;
  // Text without attributes arrives as JSON null and keeps the defaults.
  if (!attributes.is_object())
    return settings;
  settings.bold = isOn(attributes, "bold");
  settings.italic = isOn(attributes, "italic");
  if (isOn(attributes, "underline"))
    settings.decoration = RunDecoration::underline;
  else if (isOn(attributes, "strike"))
    settings.decoration = RunDecoration::strike;
  if (const auto colour = attributes.find("color"); colour != attributes.end())
    settings.colour = docxColourText(*colour);
  if (const auto size = attributes.find("size"); size != attributes.end() && size->is_string()) {
    const std::string& name = size->get_ref<const std::string&>();
    // 0 marks an unknown name, which leaves 14 points and sized false.
    const double points = name == "small"   ? 11.2
                          : name == "large" ? 16.8
                          : name == "huge"  ? 25.2
                                            : 0;
    if (points > 0) {
      settings.points = points;
      settings.sized = true;
    }
  }
  return settings;
}

std::string docxColourText(const Json& colour) {
  std::string text = jsonToText(colour);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  // Upper-casing came first so that "0x" matches too: "#0xff0000" ends as "FF0000".
  if (text.starts_with('#'))
    text.erase(0, 1);
  if (text.starts_with("0X"))
    text.erase(0, 2);
  return text;
}

std::optional<std::string> docxHexColour(std::string_view colourText) {
  if (!std::all_of(colourText.begin(), colourText.end(), isHexDigit))
    return std::nullopt;
  switch (colourText.size()) {
    case 3:
      return std::string{colourText[0], colourText[0], colourText[1],
                         colourText[1], colourText[2], colourText[2]};
    case 6:
      return std::string(colourText);
    case 8:
      return std::string(colourText.substr(2));
    default:
      return std::nullopt;
  }
}

int docxHalfPoints(double points) {
  // Rounds to the nearest half-point: 16.8 gives 33.6, hence 34.
  return static_cast<int>(std::lround(points * 2));
}

}  // namespace zorv
