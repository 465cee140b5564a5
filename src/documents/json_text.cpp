#include "documents/json_text.h"

#include <string>

#include "runtime/errors.h"

namespace zorv {

Json parseJsonText(std::string_view text) {
  const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
    if (depth >= kMaxJsonDepth &&
        (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
      throw FormatError("invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth));
    }
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), limitDepth);
  } catch (const Json::parse_error& e) {
    throw FormatError(std::string("invalid JSON: ") + e.what());
  }
}

}  // namespace zorv
