/*
 * Loads the saved tags into the state at construction; setList passes the new list through
 * tagsFromDynamic, as the loader does, then saves and publishes it.
 */
#include "storage/tags_cubit.h"

#include <exception>

#include "documents/area_tags.h"
#include "documents/json.h"
#include "documents/json_text.h"
#include "runtime/logger.h"

namespace zorv {

namespace {

TextSet readSaved(const SettingsBox& box) {
  const auto text = box.get(TagsCubit::kKey);
  if (!text)
    return {};
  try {
    return tagsFromDynamic(parseJsonText(*text));
  } catch (const std::exception&) {
    // The message could quote the saved names, which are the user's own words.
    logWarning("saved tags do not read; starting empty");
    return {};
  }
}

}  // namespace

TagsCubit::TagsCubit(SettingsBox& appBox) : Cubit(TextSet{}), box_(appBox) {
  emit(readSaved(box_));
}

void TagsCubit::setList(const std::vector<std::string>& tags) {
  TextSet next = tagsFromDynamic(Json(tags));
  try {
    box_.put(kKey, Json(next.items()).dump());
  } catch (const std::exception& error) {
    logError(std::string("saving tags failed: ") + error.what());
  }
  // Published even when the save failed, so the state can be ahead of the box until a later save
  // succeeds.
  emit(std::move(next));
}

}  // namespace zorv
