/*
 * Maps the drawer's open section to and from its state: names from JSON go through one table, and
 * setOpenedSection() replaces the whole settings value.
 */
#include "notes/drop_list_drawer_cubit.h"

#include <array>
#include <string>
#include <utility>

namespace zorv {

namespace {

constexpr const char* kOpenedSectionKey = "openedSection";

// A new section needs an entry here and a larger array size; without the entry its name reads as
// none.
constexpr std::array<std::pair<DrawerOpenedSection, std::string_view>, 3> kSectionNames = {{
    {DrawerOpenedSection::none, "none"},
    {DrawerOpenedSection::sync, "sync"},
    {DrawerOpenedSection::test, "test"},
}};

}  // namespace

std::optional<DrawerOpenedSection> drawerOpenedSectionFromName(std::string_view name) {
  for (const auto& [member, memberName] : kSectionNames) {
    // Case counts: "sync" matches, "Sync" does not.
    if (memberName == name)
      return member;
  }
  return std::nullopt;
}

DropListDrawerSettings DropListDrawerSettings::fromJson(const Json& json) {
  DropListDrawerSettings settings;
  if (!json.is_object())
    return settings;
  const auto value = json.find(kOpenedSectionKey);
  // The kind is tested first because get_ref throws on a value that is not a string.
  if (value == json.end() || !value->is_string())
    return settings;
  settings.openedSection = drawerOpenedSectionFromName(value->get_ref<const std::string&>())
                               .value_or(DrawerOpenedSection::none);
  return settings;
}

void DropListDrawerCubit::setOpenedSection(DrawerOpenedSection section) {
  emit(DropListDrawerSettings{.openedSection = section});
}

}  // namespace zorv
