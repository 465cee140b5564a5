#pragma once

#include <optional>
#include <string_view>

#include "documents/json.h"
#include "runtime/cubit.h"

namespace zorv {

// The expandable part of the side drawer that is open.
enum class DrawerOpenedSection { none, sync, test };

// The member whose name equals the text exactly, or none.
std::optional<DrawerOpenedSection> drawerOpenedSectionFromName(std::string_view name);

// What the drawer keeps while it is open.
struct DropListDrawerSettings {
  DrawerOpenedSection openedSection = DrawerOpenedSection::none;

  // Tolerant: anything but an object, a missing key or an unknown name reads as none.
  static DropListDrawerSettings fromJson(const Json& json);

  bool operator==(const DropListDrawerSettings&) const = default;
};

// The drawer's state; a new one, with nothing open, each time the drawer opens.
class DropListDrawerCubit : public Cubit<DropListDrawerSettings> {
 public:
  DropListDrawerCubit() : Cubit(DropListDrawerSettings{}) {}

  void setOpenedSection(DrawerOpenedSection section);
};

}  // namespace zorv
