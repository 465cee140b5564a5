#include "notes/drop_record_preview.h"

#include <simdjson.h>

#include <optional>

#include "documents/drop_doc.h"
#include "documents/json_text.h"
#include "structured/drop_text.h"

namespace zorv {
namespace {

// The drop's type as the decoder reads it, or none for a value it refuses.
std::optional<DropType> readType(simdjson::ondemand::object& record) {
  simdjson::ondemand::value value;
  const auto error = record.find_field_unordered("type").get(value);
  if (error == simdjson::NO_SUCH_FIELD)
    return DropType::text;
  bool isNull = false;
  if (error != simdjson::SUCCESS || value.is_null().get(isNull) != simdjson::SUCCESS)
    return std::nullopt;
  if (isNull)
    return DropType::text;
  std::string_view name;
  if (value.get_string().get(name) != simdjson::SUCCESS)
    return std::nullopt;
  return name == dropTypeName(DropType::list) ? DropType::list : DropType::text;
}

// Feeds the body to the preview while it wants more, and checks the rest holds objects only,
// as the decoder does. False when the record is not of the usual shape.
bool readBody(simdjson::ondemand::object& record, DropPreview& preview) {
  simdjson::ondemand::value body;
  const auto error = record.find_field_unordered("body").get(body);
  simdjson::ondemand::array ops;
  if (error == simdjson::NO_SUCH_FIELD ||
      (error == simdjson::SUCCESS && body.get_array().get(ops) != simdjson::SUCCESS)) {
    // Anything but an array is the empty document.
    for (const Json& op : emptyDeltaBody())
      preview.add(op);
    return true;
  }
  if (error != simdjson::SUCCESS)
    return false;
  bool wanted = true;
  for (auto element : ops) {
    simdjson::ondemand::object op;
    if (element.get_object().get(op) != simdjson::SUCCESS)
      return false;
    if (!wanted)
      continue;
    std::string_view raw;
    if (op.raw_json().get(raw) != simdjson::SUCCESS)
      return false;
    wanted = preview.add(parseJsonText(raw));
  }
  return true;
}

std::optional<std::string> lazyPreview(std::string_view json) {
  simdjson::ondemand::parser parser;
  const simdjson::padded_string padded(json);
  simdjson::ondemand::document document;
  simdjson::ondemand::object record;
  if (parser.iterate(padded).get(document) != simdjson::SUCCESS ||
      document.get_object().get(record) != simdjson::SUCCESS) {
    return std::nullopt;
  }
  const std::optional<DropType> type = readType(record);
  if (!type)
    return std::nullopt;
  DropPreview preview(*type);
  if (!readBody(record, preview))
    return std::nullopt;
  return preview.text();
}

}  // namespace

std::string dropRecordPreview(std::string_view json) {
  if (auto preview = lazyPreview(json))
    return std::move(*preview);
  return dropPreviewText(DropDoc::fromJson(parseJsonText(json)));
}

}  // namespace zorv
