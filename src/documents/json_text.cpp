#include "documents/json_text.h"

#include <string>

#include "runtime/errors.h"

namespace zorv {
namespace {

// The nesting is measured in one pass before parsing: a parser callback would do the same check
// but makes nlohmann's parser slow down with the size of the text. Brackets inside strings do not
// count; text that is not JSON anyway is left for the parser to refuse.
void checkNestingDepth(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxJsonDepth)
          throw FormatError("invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth));
        break;
      case ']':
      case '}':
        if (depth > 0)
          --depth;
        break;
      default:
        break;
    }
  }
}

}  // namespace

Json parseJsonText(std::string_view text) {
  checkNestingDepth(text);
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw FormatError(std::string("invalid JSON: ") + e.what());
  }
}

}  // namespace zorv
