/*
 * Loads the area groups from the settings box at construction and writes them back on each change.
 * Both setters derive a new value from the current state and pass it to save(), which stores its
 * JSON text and then emits it.
 */
#include "storage/grouped_areas_cubit.h"

#include <exception>

#include "documents/json_fields.h"
#include "documents/json_text.h"
#include "runtime/logger.h"

namespace zorv {

namespace {

GroupedAreas readSaved(const SettingsBox& box) {
  const auto text = box.get(GroupedAreasCubit::kKey);
  if (!text)
    return GroupedAreas::empty();
  try {
    return GroupedAreas::fromJson(requireObject(parseJsonText(*text), "The area groups"));
  } catch (const std::exception&) {
    // The message could quote the saved names, which are the user's own words.
    logWarning("saved area groups do not read; starting empty");
    return GroupedAreas::empty();
  }
}

}  // namespace

GroupedAreasCubit::GroupedAreasCubit(SettingsBox& appBox)
    : Cubit(GroupedAreas::empty()), box_(appBox) {
  // The base class starts from empty groups; the saved ones replace them here.
  emit(readSaved(box_));
}

void GroupedAreasCubit::setList(AreasGroup group, const std::vector<std::string>& areas) {
  save(state().set(group, areas));
}

void GroupedAreasCubit::setOrder(const std::vector<AreasGroup>& order) {
  save(state().setOrder(order));
}

void GroupedAreasCubit::save(GroupedAreas next) {
  try {
    box_.put(kKey, next.toJson().dump());
  } catch (const std::exception& error) {
    // A failed write is only logged and the new groups are still emitted, so the state can be
    // ahead of the box.
    logError(std::string("saving area groups failed: ") + error.what());
  }
  emit(std::move(next));
}

}  // namespace zorv
