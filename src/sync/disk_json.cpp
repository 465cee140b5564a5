/*
 * Parses without exceptions: bad JSON comes back as a discarded value, which gives none, as does
 * an array or a bare number.
 */
#include "sync/disk_json.h"

namespace zorv {

std::optional<Json> parseJsonObject(std::string_view body) {
  Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object())
    return std::nullopt;
  return json;
}

}  // namespace zorv
