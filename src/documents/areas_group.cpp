#include "documents/areas_group.h"

#include <cstddef>
#include <string>

#include "runtime/errors.h"

namespace zorv {

namespace {

struct GroupNames {
  std::string_view value;
  std::string_view text;
  std::string_view filledIcon;
  std::string_view outlineIcon;
};

// Indexed by AreasGroup. Adwaita has few outline forms, so the filled icon is the full-colour
// one and the outline icon the symbolic one; the star has a true pair.
constexpr std::array<GroupNames, 5> kGroupNames = {{
    {"book", "Book", "accessories-dictionary", "accessories-dictionary-symbolic"},
    {"poem", "Poem", "audio-x-generic", "audio-x-generic-symbolic"},
    {"star", "Star", "starred-symbolic", "non-starred-symbolic"},
    {"work", "Work", "applications-office", "emblem-documents-symbolic"},
    {"home", "Home", "user-home", "user-home-symbolic"},
}};

constexpr std::string_view kNoGroupIcon = "list-remove-symbolic";

const GroupNames& namesOf(AreasGroup group) {
  return kGroupNames.at(static_cast<std::size_t>(group));
}

}  // namespace

std::string_view areasGroupValue(AreasGroup group) {
  return namesOf(group).value;
}

AreasGroup areasGroupFromString(std::string_view text) {
  for (AreasGroup group : kAreasGroups) {
    if (areasGroupValue(group) == text)
      return group;
  }
  throw FormatError("Invalid scope value: " + std::string(text));
}

std::string_view getAreasGroupText(std::optional<AreasGroup> group) {
  return group ? namesOf(*group).text : std::string_view();
}

std::string_view getAreasGroupIcon(std::optional<AreasGroup> group, bool filled) {
  if (!group)
    return kNoGroupIcon;
  return filled ? namesOf(*group).filledIcon : namesOf(*group).outlineIcon;
}

}  // namespace zorv
