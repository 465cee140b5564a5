#include "notes/drop_search_text.h"

#include <simdjson.h>

#include <optional>

#include "documents/delta_text.h"
#include "documents/drop_doc.h"
#include "documents/json_text.h"
#include "documents/text_helpers.h"

namespace zorv {
namespace {

// The inserted texts of the body, or none when the record is not of the usual shape and only
// the decoder can tell what it holds.
std::optional<std::string> insertedTexts(const simdjson::dom::element& body) {
  std::string text;
  if (body.is_null())
    return text;
  simdjson::dom::array ops;
  if (body.get_array().get(ops) != simdjson::SUCCESS)
    return std::nullopt;
  for (const simdjson::dom::element op : ops) {
    if (!op.is_object())
      return std::nullopt;
    std::string_view inserted;
    if (op["insert"].get_string().get(inserted) == simdjson::SUCCESS)
      text += inserted;
  }
  return text;
}

std::optional<DropSearchText> fastSearchText(std::string_view json) {
  // One parser per thread: it keeps its buffers for the next record.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element record;
  if (parser.parse(json.data(), json.size(), true).get(record) != simdjson::SUCCESS ||
      !record.is_object())
    return std::nullopt;
  std::string_view title;
  const auto titleField = record["title"];
  if (titleField.error() == simdjson::SUCCESS && !titleField.is_null() &&
      titleField.get_string().get(title) != simdjson::SUCCESS)
    return std::nullopt;
  std::optional<std::string> body = std::string();
  if (const auto bodyField = record["body"]; bodyField.error() == simdjson::SUCCESS)
    body = insertedTexts(bodyField.value_unsafe());
  if (!body)
    return std::nullopt;
  return DropSearchText{.title = simplifyString(singleLineTitle(title)),
                        .body = simplifyString(*body)};
}

}  // namespace

DropSearchText dropSearchText(std::string_view json) {
  if (auto texts = fastSearchText(json))
    return std::move(*texts);
  const DropDoc drop = DropDoc::fromJson(parseJsonText(json));
  return DropSearchText{.title = simplifyString(drop.title),
                        .body = deltaToSimplifiedText(drop.body)};
}

}  // namespace zorv
