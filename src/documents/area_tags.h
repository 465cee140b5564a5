#pragma once

#include <string>
#include <string_view>

#include "documents/json.h"
#include "documents/text_set.h"

namespace zorv {

// The default area set: the one area "area".
const TextSet& docAreas();

// Lower-cased, then every character that is not a Unicode letter, digit or "_" removed.
std::string areaFromString(std::string_view text);
// A JSON array: "area" plus every element normalised, sorted, without duplicates; otherwise empty.
TextSet areasFromDynamic(const Json& value);

// Trimmed, every run of white space replaced by one "_", lower-cased.
std::string tagFromString(std::string_view text);
// A JSON array: every element normalised, sorted, without duplicates; otherwise empty.
TextSet tagsFromDynamic(const Json& value);

TextSet addTag(const TextSet& tags, std::string_view tag);
TextSet removeTag(const TextSet& tags, std::string_view tag);
// "#idea #work"
std::string tagsToString(const TextSet& tags);
// True when each set contains every member of the other.
bool isEqualTags(const TextSet& a, const TextSet& b);

}  // namespace zorv
