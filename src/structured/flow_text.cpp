/*
 * Reads a flow's JSON body through a ConfigMap of the book fields and joins the values it finds
 * into lines, each value turned into text by its type.
 */
#include "structured/flow_text.h"

#include <sstream>
#include <variant>

#include "documents/config_map.h"
#include "documents/delta_text.h"
#include "documents/epub_fields.h"

namespace zorv {

namespace {

template <typename T>
std::string joined(const std::vector<T>& items) {
  std::ostringstream out;
  for (std::size_t i = 0; i < items.size(); ++i)
    out << (i > 0 ? ", " : "") << items[i];
  return out.str();
}

std::string valueText(const ConfigMapValue& value) {
  return std::visit(
      [](const auto& typed) -> std::string {
        using T = std::decay_t<decltype(typed)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return typed;
        } else if constexpr (std::is_same_v<T, bool>) {
          // bool is an arithmetic type too, so this branch has to stand before the number branch
          // or it would never be reached.
          return typed ? "true" : "false";
        } else if constexpr (std::is_arithmetic_v<T>) {
          return configMapValueJson(typed).dump();
        } else {
          return joined(typed);
        }
      },
      value);
}

}  // namespace

std::string flowToText(const FlowDoc& flow,
                       const std::function<std::string(const std::string&)>& label) {
  ConfigMap map(epubFields(), flow.toJson()["body"]);
  std::string text;
  for (const auto& field : map.fields(true)) {
    const auto value = map.get(field.name);
    if (!value)
      continue;
    if (!text.empty())
      text += '\n';
    // An empty std::function tests false and would throw std::bad_function_call if called, so the
    // plain name is used then.
    text += (label ? label(field.name) : field.name) + ": " + valueText(*value);
  }
  // Only the ends of the whole text are trimmed, not each line.
  return std::string(trimWhiteSpace(text));
}

}  // namespace zorv
