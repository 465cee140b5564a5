/*
 * Holds the current list filter, publishes each real change and writes it to the settings box
 * afterwards. The setters build a changed copy of the state and hand it to update(), which
 * publishes at once and restarts the save timer. save() writes whatever the state is when it runs,
 * so a burst of changes ends in one write of the last one. flush() and the destructor write early
 * if a save still waits.
 */
#include "notes/doc_filter_cubit.h"

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "documents/area_tags.h"
#include "documents/json.h"
#include "runtime/logger.h"

namespace zorv {
namespace {

std::string_view firstArea(const TextSet& areas) {
  // Before any area is known, documents go to the default one.
  return areas.empty() ? *docAreas().begin() : areas.items().front();
}

}  // namespace

DocFilterCubit::DocFilterCubit(SettingsBox& appBox, const AreasCubit& areas, Scheduler& scheduler)
    : Cubit(DocFilter::fromJson(Json::object(), firstArea(areas.state()))),
      box_(appBox),
      saveLater_(kSaveDelay, scheduler) {
  // Published with emit and not update(), so reading the saved filter does not schedule a write of
  // it.
  emit(DocFilter::fromString(box_.get(DocFilter::kSettingsKey), firstArea(areas.state())));
}

DocFilterCubit::~DocFilterCubit() {
  flush();
}

void DocFilterCubit::flush() {
  if (!saveLater_.isPending())
    return;
  saveLater_.dispose();
  save();
}

void DocFilterCubit::save() {
  try {
    box_.put(DocFilter::kSettingsKey, state().toString());
  } catch (const std::exception& error) {
    // The lists still follow the change; only the next start will not see it.
    logError(std::string("saving the list filter failed: ") + error.what());
  }
}

void DocFilterCubit::update(DocFilter filter) {
  // An equal filter neither publishes nor pushes a waiting save further back.
  if (filter == state())
    return;
  emit(std::move(filter));
  saveLater_.run([this] { save(); });
}

void DocFilterCubit::setArea(const std::string& area) {
  update(state().copyWith({.area = lowerCaseText(area)}));
}

void DocFilterCubit::setSearchText(const std::string& text) {
  update(state().copyWith({.searchText = text}));
}

void DocFilterCubit::clearSearch() {
  update(state().copyWith({.isSearch = false, .searchText = ""}));
}

void DocFilterCubit::toggleSearch() {
  update(state().copyWith({.isSearch = !state().isSearch, .searchText = ""}));
}

// Leaves isTrash and isSearch alone. The sort is reset only when a date condition was set.
void DocFilterCubit::showAll() {
  DocFilter next = state().copyWith({.area = "", .searchText = "", .tags = TextSet{}});
  if (next.isOccurred) {
    // As when the date condition is switched off: the dated sort would hide nothing but
    // order the undated documents last.
    next.isOccurred = std::nullopt;
    next.sortField = SortField::updatedAt;
    next.sortAsc = false;
  }
  update(std::move(next));
}

void DocFilterCubit::toggleTrash() {
  update(state().copyWith({.isTrash = !state().isTrash}));
}

void DocFilterCubit::setTags(const TextSet& tags) {
  update(state().copyWith({.tags = tags}));
}

void DocFilterCubit::toggleSortOrder() {
  update(state().copyWith({.sortAsc = !state().sortAsc}));
}

void DocFilterCubit::setSort(SortField field, bool asc) {
  // Designated initialisers must follow the declaration order in Changes, hence sortAsc before
  // sortField.
  update(state().copyWith({.sortAsc = asc, .sortField = field}));
}

void DocFilterCubit::toggleOccurred() {
  DocFilter next = state();
  if (!next.isOccurred)
    next.isOccurred = true;
  else if (*next.isOccurred)
    next.isOccurred = false;
  else
    next.isOccurred = std::nullopt;
  // An unset condition compares unequal to true, so only the step to dated documents picks
  // occurredOn. A sort chosen by the user is replaced on each step.
  next.sortField = next.isOccurred == true ? SortField::occurredOn : SortField::updatedAt;
  next.sortAsc = false;
  update(std::move(next));
}

}  // namespace zorv
