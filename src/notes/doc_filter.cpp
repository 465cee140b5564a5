/*
 * Defines the filter that the document lists share, together with its stored text form. fromString
 * reads what toString wrote, and a value that does not read falls back to its default instead of
 * failing. One name table ties the sort fields to their text, both for saving and for the sort
 * menu rows. Changes are made on a copy, so the original filter stays as it was.
 */
#include "notes/doc_filter.h"

#include <array>
#include <exception>
#include <utility>

#include "documents/area_tags.h"
#include "documents/json_text.h"
#include "documents/text_helpers.h"
#include "documents/unicode_text.h"
#include "runtime/logger.h"

namespace zorv {
namespace {

// These names are saved with the filter and also serve as record paths in listSortOrder, so
// renaming one affects both. The row order is the menu order. A field without a row here would be
// named updatedAt by sortFieldName.
constexpr std::array<std::pair<SortField, std::string_view>, 4> kSortFieldNames{{
    {SortField::title, "title"},
    {SortField::createdAt, "createdAt"},
    {SortField::updatedAt, "updatedAt"},
    {SortField::occurredOn, "occurredOn"},
}};

bool boolOr(const Json& json, const char* key, bool fallback) {
  const auto it = json.find(key);
  return it != json.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

std::string lowerCaseText(std::string_view text) {
  std::string wellFormed;
  wellFormed.reserve(text.size());
  forEachCodePoint(text, [&](UChar32 c) { appendUtf8(wellFormed, c); });
  return toLowerUtf8(wellFormed);
}

std::string_view sortFieldName(SortField field) {
  for (const auto& [member, name] : kSortFieldNames) {
    if (member == field)
      return name;
  }
  return "updatedAt";
}

SortField sortFieldFromString(std::string_view text) {
  for (const auto& [member, name] : kSortFieldNames) {
    if (name == text)
      return member;
  }
  return SortField::updatedAt;
}

std::string_view filterModeName(FilterMode mode) {
  return mode == FilterMode::search ? "search" : "tags";
}

std::optional<FilterMode> filterModeFrom(std::string_view text) {
  if (text == "search")
    return FilterMode::search;
  if (text == "tags")
    return FilterMode::tags;
  return std::nullopt;
}

std::vector<Sorting> getSorting(bool isOccurred) {
  std::vector<Sorting> rows;
  for (const auto& [field, name] : kSortFieldNames) {
    // Skips a field when exactly one side is true: isOccurred false keeps title, createdAt and
    // updatedAt and gives 6 rows, true keeps occurredOn and gives 2.
    if ((field == SortField::occurredOn) != isOccurred)
      continue;
    rows.push_back({field, true});
    rows.push_back({field, false});
  }
  return rows;
}

const std::vector<Sorting>& sorting() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<Sorting> rows = getSorting(false);
  return rows;
}

const std::vector<Sorting>& sortingOccurred() {
  static const std::vector<Sorting> rows = getSorting(true);
  return rows;
}

// An unset change keeps the old value, while a set but empty one replaces it, so a searchText of
// "" clears the search. Callers that need another isOccurred assign it on the copy.
DocFilter DocFilter::copyWith(const Changes& changes) const {
  DocFilter copy = *this;
  copy.area = changes.area.value_or(area);
  copy.isSearch = changes.isSearch.value_or(isSearch);
  copy.isTrash = changes.isTrash.value_or(isTrash);
  copy.searchText = changes.searchText.value_or(searchText);
  copy.sortAsc = changes.sortAsc.value_or(sortAsc);
  copy.sortField = changes.sortField.value_or(sortField);
  copy.tags = changes.tags.value_or(tags);
  return copy;
}

// isTrash, isSearch and the sort do not count by themselves: an open search without text gives
// false, and so does the trash with only a date condition set.
bool DocFilter::narrows() const {
  // The trash ignores the date condition.
  return !area.empty() || !tags.empty() || (!isTrash && isOccurred.has_value()) ||
         !searchText.empty();
}

Json DocFilter::toJson() const {
  // An unset isOccurred or filterMode is written as null, which fromJson reads as unset again.
  return Json{
      {"area", area},
      {"isOccurred", isOccurred ? Json(*isOccurred) : Json()},
      {"isTrash", isTrash},
      {"isSearch", isSearch},
      {"filterMode", filterMode ? Json(std::string(filterModeName(*filterMode))) : Json()},
      {"searchText", searchText},
      {"tags", Json(tags.items())},
      {"sortField", std::string(sortFieldName(sortField))},
      {"sortAsc", sortAsc},
  };
}

std::string DocFilter::toString() const {
  // Typed text may carry broken UTF-8, which jsonToText replaces instead of refusing it.
  return jsonToText(toJson());
}

DocFilter DocFilter::fromJson(const Json& json, std::string_view defaultArea) {
  DocFilter filter;
  filter.area = std::string(defaultArea);
  if (!json.is_object())
    return filter;
  // Only a missing or null area keeps defaultArea, which is taken as given, without lower-casing.
  if (const auto it = json.find("area"); it != json.end() && !it->is_null())
    filter.area = lowerCaseText(jsonToText(*it));
  if (const auto it = json.find("isOccurred"); it != json.end() && it->is_boolean())
    filter.isOccurred = it->get<bool>();
  filter.isTrash = boolOr(json, "isTrash", false);
  filter.isSearch = boolOr(json, "isSearch", false);
  if (const auto it = json.find("filterMode"); it != json.end() && it->is_string())
    filter.filterMode = filterModeFrom(it->get<std::string>());
  if (const auto it = json.find("searchText"); it != json.end() && it->is_string())
    filter.searchText = it->get<std::string>();
  if (const auto it = json.find("tags"); it != json.end())
    filter.tags = tagsFromDynamic(*it);
  if (const auto it = json.find("sortField"); it != json.end() && it->is_string())
    filter.sortField = sortFieldFromString(it->get<std::string>());
  filter.sortAsc = boolOr(json, "sortAsc", false);
  return filter;
}

DocFilter DocFilter::fromString(const std::optional<std::string>& text,
                                std::string_view defaultArea) {
  // Stays the empty object when there is no text or when parsing throws, so fromJson then yields
  // the defaults.
  Json json = Json::object();
  if (text) {
    try {
      json = parseJsonText(*text);
    } catch (const std::exception&) {
      // Only a damaged settings box holds such a text; it reads like a missing one.
      logWarning("the saved list filter does not read; using the defaults");
    }
  }
  return fromJson(json, defaultArea);
}

}  // namespace zorv
