/*
 * Reads book fields from the held body in two steps: stored() finds the raw text, then
 * ConfigMapUtils decodes it by kind.
 */
#include "documents/flow_body_map.h"

#include "documents/config_map_utils.h"

namespace zorv {

std::optional<std::vector<std::string>> FlowBodyMap::authors() const {
  auto text = stored("authors");
  if (!text)
    return std::nullopt;
  return ConfigMapUtils::parseStringList(*text);
}

bool FlowBodyMap::navigationInSpine() const {
  auto text = stored("navigationInSpine");
  return text && ConfigMapUtils::parseBool(*text);
}

// An entry may itself hold none, so an absent field and a present one without text give the same
// result.
std::optional<std::string> FlowBodyMap::stored(std::string_view name) const {
  auto it = body_.find(name);
  if (it == body_.end())
    return std::nullopt;
  return it->second;
}

std::optional<std::string> FlowBodyMap::text(std::string_view name) const {
  auto value = stored(name);
  if (!value)
    return std::nullopt;
  return ConfigMapUtils::parseString(*value);
}

}  // namespace zorv
