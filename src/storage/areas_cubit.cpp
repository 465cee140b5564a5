/*
 * Publishes the saved set of areas at construction; each later change is normalised, written to
 * the settings box and then emitted.
 */
#include "storage/areas_cubit.h"

#include <exception>

#include "documents/area_tags.h"
#include "documents/json.h"
#include "documents/json_text.h"
#include "runtime/logger.h"

namespace zorv {

namespace {

TextSet readSaved(const SettingsBox& box) {
  const auto text = box.get(AreasCubit::kKey);
  if (!text)
    return {};
  try {
    return areasFromDynamic(parseJsonText(*text));
  } catch (const std::exception&) {
    // The message could quote the saved names, which are the user's own words.
    logWarning("saved areas do not read; starting empty");
    return {};
  }
}

}  // namespace

AreasCubit::AreasCubit(SettingsBox& appBox) : Cubit(TextSet{}), box_(appBox) {
  emit(readSaved(box_));
}

void AreasCubit::setList(const std::vector<std::string>& areas) {
  TextSet next = areasFromDynamic(Json(areas));
  try {
    box_.put(kKey, Json(next.items()).dump());
  } catch (const std::exception& error) {
    // A failed save is logged and goes no further, so listeners still get the new set below.
    logError(std::string("saving areas failed: ") + error.what());
  }
  emit(std::move(next));
}

}  // namespace zorv
