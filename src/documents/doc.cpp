/*
 * Reads, writes and copies the fields that record kinds have in common. A derived kind calls these
 * methods for its Doc part and then handles its own fields, as DropDoc does. Titles go through
 * singleLineTitle both when read and when changed.
 */
#include "documents/doc.h"

#include "documents/area_tags.h"
#include "documents/json_fields.h"
#include "documents/text_helpers.h"
#include "documents/timestamp.h"

namespace zorv {

namespace {

// An empty text given for a nullable field clears it.
std::optional<std::string> emptyClears(const std::string& text) {
  // In Changes, an absent optional means "keep", so the empty text is left to mean "clear".
  if (text.empty())
    return std::nullopt;
  return text;
}

}  // namespace

Json Doc::toJson() const {
  // Starting from an explicit array makes a document without tags write [] instead of null.
  Json tagList = Json::array();
  for (const auto& tag : tags)
    tagList.push_back(tag);
  return Json{{"id", id},
              {"area", area},
              {"title", title},
              {"createdAt", createdAt},
              {"updatedAt", updatedAt},
              {"deletedAt", nullableText(deletedAt)},
              {"tags", std::move(tagList)},
              {"options", options.toJson()},
              {"occurredOn", nullableText(occurredOn)},
              {"label", nullableText(label)}};
}

Doc Doc::fromJson(const Json& json) {
  requireObject(json, "A document");
  Doc doc;
  // Assigning through the base reference fills only the DBDoc part, so it has to come before the
  // fields set below.
  static_cast<DBDoc&>(doc) = DBDoc::fromJson(json);
  // Records from elsewhere (sync, imports, zorvctl) get the same one-line title as an edit.
  doc.title = singleLineTitle(textOrEmpty(json, "title"));
  // A missing or null area becomes the first of docAreas(), which must not be empty.
  doc.area = textOrNull(json, "area").value_or(*docAreas().begin());
  doc.tags = tagsFromDynamic(member(json, "tags"));
  doc.options = DocOptions::fromJson(member(json, "options"));
  doc.occurredOn = textOrNull(json, "occurredOn");
  doc.label = textOrNull(json, "label");
  return doc;
}

Doc Doc::copyWith(const Changes& changes) const {
  Doc copy = *this;
  // The stamp is set even when `changes` holds nothing.
  copy.updatedAt = now();
  if (changes.area)
    copy.area = *changes.area;
  if (changes.deletedAt)
    copy.deletedAt = emptyClears(*changes.deletedAt);
  if (changes.occurredOn)
    copy.occurredOn = emptyClears(*changes.occurredOn);
  if (changes.options)
    copy.options = *changes.options;
  if (changes.tags)
    copy.tags = *changes.tags;
  if (changes.title)
    copy.title = singleLineTitle(*changes.title);
  return copy;
}

}  // namespace zorv
