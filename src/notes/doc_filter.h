#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"
#include "documents/text_set.h"

namespace zorv {

// Fields a list can be sorted by; the order is that of the sort menu.
enum class SortField { title, createdAt, updatedAt, occurredOn };
enum class FilterMode { search, tags };

std::string_view sortFieldName(SortField field);
// The member whose name equals the text exactly; anything else gives updatedAt.
SortField sortFieldFromString(std::string_view text);

std::string_view filterModeName(FilterMode mode);
// "search" or "tags"; anything else gives none.
std::optional<FilterMode> filterModeFrom(std::string_view text);

// Full Unicode lower-casing; ill-formed bytes become U+FFFD first, so any input is safe.
std::string lowerCaseText(std::string_view text);

// One row of the sort menu.
struct Sorting {
  SortField field = SortField::updatedAt;
  bool asc = false;

  bool operator==(const Sorting&) const = default;
};

// Two rows (ascending, then descending) per field: only occurredOn when `isOccurred`,
// every other field otherwise.
std::vector<Sorting> getSorting(bool isOccurred);
// title, createdAt and updatedAt, each ascending then descending.
const std::vector<Sorting>& sorting();
// occurredOn ascending, then descending.
const std::vector<Sorting>& sortingOccurred();

// What every document list shows: area, trash, date condition, tags, search and sort.
struct DocFilter {
  static constexpr const char* kSettingsKey = "doc_filter";

  std::string area;                // lower case; "" shows all areas
  std::optional<bool> isOccurred;  // none: no date condition
  bool isTrash = false;
  bool isSearch = false;
  std::optional<FilterMode> filterMode;  // carried unchanged
  std::string searchText;                // as typed
  TextSet tags;                          // a document must carry all of them
  SortField sortField = SortField::updatedAt;
  bool sortAsc = false;

  // isOccurred and filterMode are never changed by a copy.
  struct Changes {
    std::optional<std::string> area{};
    std::optional<bool> isSearch{};
    std::optional<bool> isTrash{};
    std::optional<std::string> searchText{};
    std::optional<bool> sortAsc{};
    std::optional<SortField> sortField{};
    std::optional<TextSet> tags{};
  };
  DocFilter copyWith(const Changes& changes) const;
  // Whether the area, the tags, the date condition or the search text leave documents out.
  bool narrows() const;

  // The stored form: every key, in a fixed order.
  Json toJson() const;
  std::string toString() const;
  // Tolerant: a missing or unreadable value takes its default, and anything but an object
  // reads as the empty one. `defaultArea` stands in for a missing "area".
  static DocFilter fromJson(const Json& json, std::string_view defaultArea);
  // A missing or damaged text reads as "{}".
  static DocFilter fromString(const std::optional<std::string>& text, std::string_view defaultArea);

  bool operator==(const DocFilter&) const = default;
};

}  // namespace zorv
