#pragma once

#include <chrono>
#include <string>

#include "documents/text_set.h"
#include "notes/doc_filter.h"
#include "runtime/cubit.h"
#include "runtime/debouncer.h"
#include "runtime/scheduler.h"
#include "storage/areas_cubit.h"
#include "storage/settings_box.h"

namespace zorv {

// The one filter of every document list, so the next start shows the same lists. Changes are
// published at once and saved once they stop for a moment (typing a search does not write per
// key), and when the cubit goes.
class DocFilterCubit : public Cubit<DocFilter> {
 public:
  static constexpr std::chrono::milliseconds kSaveDelay{500};

  // Starts from the saved filter; the first known area stands in for a missing one. The box
  // must outlive the cubit.
  DocFilterCubit(SettingsBox& appBox, const AreasCubit& areas,
                 Scheduler& scheduler = currentScheduler());
  ~DocFilterCubit() override;
  DocFilterCubit(const DocFilterCubit&) = delete;
  DocFilterCubit& operator=(const DocFilterCubit&) = delete;

  // Saves a change still waiting for its moment; nothing when all is saved.
  void flush();

  void setArea(const std::string& area);  // lower-cased
  void setSearchText(const std::string& text);
  void clearSearch();
  void toggleSearch();  // also clears the search text
  // Every document of the trash mode: all areas, no tags, no date condition, no search text.
  void showAll();
  void toggleTrash();
  void setTags(const TextSet& tags);
  void toggleSortOrder();
  void setSort(SortField field, bool asc);
  // No date condition → with a date → without one → no condition again; the sort goes back to
  // the newest first of the field that fits.
  void toggleOccurred();

 private:
  void update(DocFilter filter);
  void save();

  SettingsBox& box_;
  Debouncer saveLater_;
};

}  // namespace zorv
