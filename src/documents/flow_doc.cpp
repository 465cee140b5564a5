/*
 * Turns a flow into JSON and back, and makes changed copies. Doc handles the shared keys in each
 * direction, and the code here adds only the body, which is filtered through epubFields() on
 * reading.
 */
#include "documents/flow_doc.h"

#include "documents/epub_fields.h"
#include "documents/json_fields.h"
#include "documents/text_helpers.h"

namespace zorv {

namespace {

// Every value as text, then only the book fields that have a value, in field order.
FlowBody flowBodyFromJson(const Json& value) {
  FlowBody body;
  if (value.is_null())
    return body;
  // Values of other kinds become text here: {"cssContent": "x", "title": 5} ends as title "5",
  // then cssContent "x". A null stays null and fails the is_string test below, so it leaves no
  // entry.
  const Json texts = stringifyMapValues(requireObject(value, "\"body\""));
  for (const auto& field : epubFields()) {
    const Json& text = member(texts, field.name);
    if (text.is_string())
      body.set(field.name, text.get<std::string>());
  }
  return body;
}

}  // namespace

Json FlowDoc::toJson() const {
  Json json = Doc::toJson();
  Json bodyMap = Json::object();
  // A field without text is written as null, and reading that JSON back drops the field.
  for (const auto& [name, text] : body)
    bodyMap[name] = nullableText(text);
  json["body"] = std::move(bodyMap);
  return json;
}

FlowDoc FlowDoc::fromJson(const Json& json) {
  FlowDoc flow;
  static_cast<Doc&>(flow) = Doc::fromJson(json);
  flow.body = flowBodyFromJson(member(json, "body"));
  return flow;
}

FlowDoc FlowDoc::copyWith(const Changes& changes) const {
  FlowDoc copy = *this;
  static_cast<Doc&>(copy) = Doc::copyWith(sharedChanges(changes));
  // A given body replaces the old one whole; the two are not merged.
  if (changes.body)
    copy.body = *changes.body;
  return copy;
}

std::ostream& operator<<(std::ostream& out, const FlowDoc& flow) {
  return out << jsonToText(flow.toJson());
}

}  // namespace zorv
