/*
 * Normalises area names and tags and builds sets of them from JSON or from user edits. Single
 * texts go through areaFromString or tagFromString; the JSON readers and the tag edits apply these
 * to each element, so that different spellings of one name meet as the same entry.
 */
#include "documents/area_tags.h"

#include <algorithm>
#include <vector>

#include "documents/app_rules.h"
#include "documents/text_helpers.h"
#include "documents/unicode_text.h"

namespace zorv {
namespace {

// Normalises the elements of a JSON array, sorted by their UTF-8 bytes, without duplicates.
template <typename Normalise>
TextSet sortedSet(std::vector<std::string> texts, const Json& values, Normalise normalise) {
  for (const auto& value : values)
    texts.push_back(normalise(jsonToText(value)));
  // Sorting is needed for correctness too, as std::unique drops only neighbouring duplicates.
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return TextSet::from(texts);
}

TextSet normalisedTags(const TextSet& tags) {
  TextSet normalised;
  for (const auto& tag : tags)
    normalised.insert(tagFromString(tag));
  return normalised;
}

}  // namespace

const TextSet& docAreas() {
  static const TextSet areas{"area"};
  return areas;
}

std::string areaFromString(std::string_view text) {
  // Lower-casing comes first: it may turn one character into several, and only the result
  // is filtered.
  std::string wellFormed;
  wellFormed.reserve(text.size());
  forEachCodePoint(text, [&](UChar32 c) { appendUtf8(wellFormed, c); });
  std::string area;
  // Filtered characters vanish without a substitute: "New York!" becomes "newyork".
  forEachCodePoint(toLowerUtf8(wellFormed), [&](UChar32 c) {
    if (isAllowedAreaChar(static_cast<char32_t>(c)))
      appendUtf8(area, c);
  });
  return area;
}

TextSet areasFromDynamic(const Json& value) {
  if (!value.is_array())
    return {};
  // The default areas seed the list, so even an empty array yields "area".
  return sortedSet(docAreas().items(), value, areaFromString);
}

std::string tagFromString(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool spaceBefore = false;
  forEachCodePoint(text, [&](UChar32 c) {
    if (isWhiteSpace(c)) {
      // White space is only noted here, and the "_" is written when the next visible character
      // arrives. Leading space is ignored because nothing has been collected yet, and trailing
      // space is never written: "  My  Idea " becomes "my_idea".
      spaceBefore = !collapsed.empty();
      return;
    }
    if (spaceBefore)
      collapsed.push_back('_');
    spaceBefore = false;
    appendUtf8(collapsed, c);
  });
  return toLowerUtf8(collapsed);
}

TextSet tagsFromDynamic(const Json& value) {
  if (!value.is_array())
    return {};
  return sortedSet({}, value, tagFromString);
}

TextSet addTag(const TextSet& tags, std::string_view tag) {
  TextSet result = normalisedTags(tags);
  result.insert(tagFromString(tag));
  return result;
}

TextSet removeTag(const TextSet& tags, std::string_view tag) {
  // The existing tags are normalised as well, so removing "work" also takes out a stored "Work".
  TextSet result = normalisedTags(tags);
  result.erase(tagFromString(tag));
  return result;
}

std::string tagsToString(const TextSet& tags) {
  std::string text;
  for (const auto& tag : tags) {
    if (!text.empty())
      text.push_back(' ');
    text += '#' + tag;
  }
  return text;
}

bool isEqualTags(const TextSet& a, const TextSet& b) {
  const auto containsAll = [](const TextSet& set, const TextSet& other) {
    return std::all_of(other.begin(), other.end(),
                       [&](const std::string& item) { return set.contains(item); });
  };
  // Both directions are needed: {x, y} contains all of {x}, but not the reverse.
  return containsAll(a, b) && containsAll(b, a);
}

}  // namespace zorv
