#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zorv {

// The fixed groups into which the user sorts areas.
enum class AreasGroup { book, poem, star, work, home };

// Every group, in the default display order.
inline constexpr std::array<AreasGroup, 5> kAreasGroups = {
    AreasGroup::book, AreasGroup::poem, AreasGroup::star, AreasGroup::work, AreasGroup::home};

// The group's value, equal to its name ("book").
std::string_view areasGroupValue(AreasGroup group);

// The group whose value equals the text exactly; FormatError "Invalid scope value: <text>"
// otherwise.
AreasGroup areasGroupFromString(std::string_view text);

// A fixed English word ("Book"); empty for no group.
std::string_view getAreasGroupText(std::optional<AreasGroup> group);

// An icon-theme name: the filled or outline form of the group's icon; for no group always the
// remove icon.
std::string_view getAreasGroupIcon(std::optional<AreasGroup> group, bool filled = false);

}  // namespace zorv
