#pragma once

#include <optional>
#include <string>
#include <vector>

#include "documents/json.h"

namespace zorv {

// One entry of a Keep checklist.
struct GoogleKeepListItem {
  std::string text;
  bool checked = false;

  // Exports write "isChecked"; "checked" is read when it is missing. Only the boolean true
  // ticks the item.
  static GoogleKeepListItem fromJson(const Json& json);
};

// What is read from one note of a Google Keep export. Archived, trashed and pinned notes are
// imported like any other, and colours, annotations and attachments are left behind.
struct GoogleKeepNote {
  std::optional<std::string> title;
  std::optional<std::string> textContent;
  std::optional<std::vector<GoogleKeepListItem>> listContent;
  std::string createdTimestampUsec;
  std::string userEditedTimestampUsec;
  std::vector<std::string> labels;

  bool isList() const { return listContent && !listContent->empty(); }
  // TypeError for a list item that is not an object.
  static GoogleKeepNote fromJson(const Json& json);
};

// The drop of the "keep" area made from the note: a list drop for a checklist, else a text
// drop; labels become tags. TypeError when a timestamp is missing or not a whole number of
// microseconds.
Json convertGoogleKeepToDropJson(const GoogleKeepNote& note);

}  // namespace zorv
