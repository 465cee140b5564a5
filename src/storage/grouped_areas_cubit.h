#pragma once

#include <string>
#include <vector>

#include "documents/areas_group.h"
#include "documents/grouped_areas.h"
#include "runtime/cubit.h"
#include "storage/settings_box.h"

namespace zorv {

// The user's area groups, saved under "app_grouped_areas" as the JSON text of GroupedAreas.
class GroupedAreasCubit : public Cubit<GroupedAreas> {
 public:
  static constexpr const char* kKey = "app_grouped_areas";

  // Starts from the saved groups. A saved text that does not read gives no groups and the
  // default order; it stays in the box until the next change overwrites it.
  explicit GroupedAreasCubit(SettingsBox& appBox);

  void setList(AreasGroup group, const std::vector<std::string>& areas);
  void setOrder(const std::vector<AreasGroup>& order);

 private:
  void save(GroupedAreas next);

  SettingsBox& box_;
};

}  // namespace zorv
