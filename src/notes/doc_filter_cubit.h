#pragma once

#include <string>

#include "documents/text_set.h"
#include "notes/doc_filter.h"
#include "runtime/cubit.h"
#include "storage/areas_cubit.h"
#include "storage/settings_box.h"

namespace zorv {

// The one filter of every document list. Each change is saved before it is published, so the
// next start shows the same lists.
class DocFilterCubit : public Cubit<DocFilter> {
 public:
  // Starts from the saved filter; the first known area stands in for a missing one.
  DocFilterCubit(SettingsBox& appBox, const AreasCubit& areas);

  void setArea(const std::string& area);  // lower-cased
  void setSearchText(const std::string& text);
  void clearSearch();
  void toggleSearch();  // also clears the search text
  void toggleTrash();
  void setTags(const TextSet& tags);
  void toggleSortOrder();
  void setSort(SortField field, bool asc);
  // No date condition → with a date → without one → no condition again; the sort goes back to
  // the newest first of the field that fits.
  void toggleOccurred();

 private:
  void update(DocFilter filter);

  SettingsBox& box_;
};

}  // namespace zorv
