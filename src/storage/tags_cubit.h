#pragma once

#include <string>
#include <vector>

#include "documents/text_set.h"
#include "runtime/cubit.h"
#include "storage/settings_box.h"

namespace zorv {

// The known tags, saved under "app_tags" as a JSON array text.
class TagsCubit : public Cubit<TextSet> {
 public:
  static constexpr const char* kKey = "app_tags";

  // Starts from the saved tags; an absent or unreadable value gives the empty set.
  explicit TagsCubit(SettingsBox& appBox);

  // Normalises the list, saves it and publishes it.
  void setList(const std::vector<std::string>& tags);

 private:
  SettingsBox& box_;
};

}  // namespace zorv
