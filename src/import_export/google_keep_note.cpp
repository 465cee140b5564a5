/*
 * Imports a Google Keep note in two steps: fromJson reads the exported JSON leniently into plain
 * structs, and convertGoogleKeepToDropJson builds the drop from them. Timestamps stay text in
 * between, so a missing or malformed one is reported at conversion and not while reading.
 */
#include "import_export/google_keep_note.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "documents/area_tags.h"
#include "documents/timestamp.h"
#include "documents/zorv_id.h"
#include "runtime/errors.h"

namespace zorv {
namespace {

// The value as text: a text as it is, any other value as its JSON; none for null or missing.
std::optional<std::string> textForm(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null())
    return std::nullopt;
  // Numbers are accepted where text is expected: a timestamp given as the JSON number 1500 becomes
  // "1500", the same as the quoted form.
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string timestampFromMicros(const std::string& text) {
  std::int64_t micros = 0;
  // The whole text must be consumed: "12a" stops at "a" and "1.5" at the dot, so both are refused,
  // as is a number too large for 64 bits.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), micros);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw TypeError("a Keep timestamp must be a whole number of microseconds");
  return formatTimestamp(micros);
}

bool isTrue(const Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

GoogleKeepListItem GoogleKeepListItem::fromJson(const Json& json) {
  if (!json.is_object())
    throw TypeError("a Keep list item must be an object");
  // The presence of "isChecked" decides which key is read, not its value: with "isChecked" null
  // and "checked" true the item is unticked.
  return {textForm(json, "text").value_or(""),
          json.contains("isChecked") ? isTrue(json, "isChecked") : isTrue(json, "checked")};
}

GoogleKeepNote GoogleKeepNote::fromJson(const Json& json) {
  if (!json.is_object())
    throw TypeError("a Keep note must be an object");
  GoogleKeepNote note{
      .title = textForm(json, "title"),
      .textContent = textForm(json, "textContent"),
      .listContent = std::nullopt,
      .createdTimestampUsec = textForm(json, "createdTimestampUsec").value_or(""),
      .userEditedTimestampUsec = textForm(json, "userEditedTimestampUsec").value_or(""),
      .labels = {}};
  // An empty array still sets listContent, but isList() then answers false and the note is
  // converted as text.
  if (const auto list = json.find("listContent"); list != json.end() && list->is_array()) {
    note.listContent.emplace();
    for (const auto& item : *list)
      note.listContent->push_back(GoogleKeepListItem::fromJson(item));
  }
  if (const auto labels = json.find("labels"); labels != json.end() && labels->is_array()) {
    for (const auto& label : *labels) {
      // A label that is not an object, or has no name, is passed over without an error, unlike a
      // malformed list item.
      std::string name = label.is_object() ? textForm(label, "name").value_or("") : "";
      if (!name.empty())
        note.labels.push_back(std::move(name));
    }
  }
  return note;
}

Json convertGoogleKeepToDropJson(const GoogleKeepNote& note) {
  const std::string createdAt = timestampFromMicros(note.createdTimestampUsec);
  const std::string updatedAt = timestampFromMicros(note.userEditedTimestampUsec);
  Json tags = Json::array();
  for (const auto& label : note.labels) {
    // Stored tags are in their normal form, which also trims them.
    const std::string tag =
        tagFromString(label.starts_with('#') ? std::string_view(label).substr(1) : label);
    // Labels that come to the same tag count once: "work" and "#work" both reach tagFromString as
    // "work". One that normalises to nothing is dropped.
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end())
      tags.push_back(tag);
  }
  Json body = Json::array();
  if (note.isList()) {
    // This row holds true under both keys and comes before the items, so a checklist of three
    // items gives a body of four rows.
    body.push_back(Json{{"title", true}, {"check", true}});
    for (const auto& item : *note.listContent)
      body.push_back(Json{{"title", item.text}, {"check", item.checked}});
  } else {
    body.push_back(Json{{"insert", note.textContent.value_or("") + "\n\n"}});
  }
  // The id is derived from the formatted creation time, so that timestamp has to convert before
  // the drop can be built.
  return Json{{"id", *Zuid::fromString(createdAt)},
              {"area", "keep"},
              {"title", note.title.value_or("")},
              {"createdAt", createdAt},
              {"updatedAt", updatedAt},
              {"deletedAt", nullptr},
              {"tags", tags},
              {"options", Json{{"readonly", false}, {"blur", false}, {"hideTitle", false}}},
              {"occurredOn", nullptr},
              {"label", nullptr},
              {"body", body},
              {"flows", Json::object()},
              {"type", note.isList() ? "list" : "text"}};
}

}  // namespace zorv
