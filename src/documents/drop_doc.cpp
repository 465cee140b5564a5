/*
 * Extends the shared Doc record with a drop's body, flows, type and read-in areas. Reading and
 * copying let Doc handle its part first and then fill in the drop's own fields, while writing
 * appends the drop's keys to Doc's JSON. The helpers replace a missing or wrongly typed container
 * with a default.
 */
#include "documents/drop_doc.h"

#include "documents/json_fields.h"
#include "documents/text_helpers.h"
#include "runtime/errors.h"

namespace zorv {

namespace {

// An array must hold only objects; anything else is the empty document.
std::vector<Json> dropBodyFromDynamic(const Json& value) {
  if (!value.is_array())
    return emptyDeltaBody();
  std::vector<Json> body;
  body.reserve(value.size());
  for (const auto& op : value) {
    if (!op.is_object()) {
      throw TypeError(std::string("\"body\" must hold objects, not ") + op.type_name());
    }
    body.push_back(op);
  }
  return body;
}

DropFlows dropFlowsFromDynamic(const Json& value) {
  DropFlows flows;
  if (!value.is_object())
    return flows;
  for (const auto& [flowId, position] : value.items()) {
    // A null position is stored as empty text, so the drop still belongs to that flow; other
    // values are turned into text.
    flows.set(flowId, position.is_null() ? std::string() : jsonToText(position));
  }
  return flows;
}

std::vector<std::string> readInFromDynamic(const Json& value) {
  std::vector<std::string> readIn;
  if (!value.is_array())
    return readIn;
  for (const auto& area : value) {
    if (area.is_null())
      continue;
    // The empty check follows the conversion, so empty texts are skipped just as nulls are.
    std::string text = jsonToText(area);
    if (!text.empty())
      readIn.push_back(std::move(text));
  }
  return readIn;
}

}  // namespace

std::vector<Json> emptyDeltaBody() {
  // The inner braces build the object {"insert": "\n"} and the outer ones the vector holding it.
  return {Json{{"insert", "\n"}}};
}

Json DropDoc::toJson() const {
  Json json = Doc::toJson();
  json["body"] = Json(body);
  // Without an explicit object, a drop in no flows would write null instead of {}.
  Json flowMap = Json::object();
  for (const auto& [flowId, position] : flows)
    flowMap[flowId] = position;
  json["flows"] = std::move(flowMap);
  json["type"] = std::string(dropTypeName(type));
  json["readIn"] = readIn;
  return json;
}

DropDoc DropDoc::fromJson(const Json& json) {
  DropDoc drop;
  // Doc::fromJson also checks that `json` is an object before the members below are read.
  static_cast<Doc&>(drop) = Doc::fromJson(json);
  drop.body = dropBodyFromDynamic(member(json, "body"));
  drop.flows = dropFlowsFromDynamic(member(json, "flows"));
  drop.type = dropTypeFromString(member(json, "type"));
  drop.readIn = readInFromDynamic(member(json, "readIn"));
  return drop;
}

DropDoc DropDoc::copyWith(const Changes& changes) const {
  DropDoc copy = *this;
  // Replaces only the Doc part, including the new updatedAt. `type` is not touched here, so a copy
  // keeps it.
  static_cast<Doc&>(copy) = Doc::copyWith(sharedChanges(changes));
  if (changes.body)
    copy.body = *changes.body;
  if (changes.flows)
    copy.flows = *changes.flows;
  if (changes.readIn)
    copy.readIn = *changes.readIn;
  return copy;
}

std::ostream& operator<<(std::ostream& out, const DropDoc& drop) {
  return out << jsonToText(drop.toJson());
}

}  // namespace zorv
