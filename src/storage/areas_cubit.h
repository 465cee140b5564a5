#pragma once

#include <string>
#include <vector>

#include "documents/text_set.h"
#include "runtime/cubit.h"
#include "storage/settings_box.h"

namespace zorv {

// The known areas, saved under "app_areas" as a JSON array text.
class AreasCubit : public Cubit<TextSet> {
 public:
  static constexpr const char* kKey = "app_areas";

  // Starts from the saved areas; an absent or unreadable value gives the empty set.
  explicit AreasCubit(SettingsBox& appBox);

  // Normalises the list (the default area included), saves it and publishes it.
  void setList(const std::vector<std::string>& areas);

 private:
  SettingsBox& box_;
};

}  // namespace zorv
