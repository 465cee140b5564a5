/*
 * Each setter copies the latest document with one field replaced and hands it to update() of the
 * base class. The flag passed there picks the timing: false for title and body, which wait out the
 * typing, true for what is written at once. Setters start from latest(), not from the published
 * state, which lags until a write is done.
 */
#include "notes/drop_edit_cubit.h"

#include <utility>

#include "documents/doc_enums.h"
#include "documents/text_helpers.h"
#include "documents/timestamp.h"
#include "notes/init_new_doc.h"
#include "runtime/logger.h"

namespace zorv {
namespace {

// Objects compare without regard to key order: an editor may write a Delta's attributes in
// another order than the stored one, and that is no change.
bool sameJson(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    // Equal sizes plus every key of `a` found in `b` make the key sets equal. Without this test
    // {"x":1} would pass as the same as {"x":1,"y":2}.
    if (a.size() != b.size())
      return false;
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end() || !sameJson(value, *other))
        return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size())
      return false;
    // Unlike keys, elements count by position: two swapped Delta operations are a change.
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!sameJson(a[i], b[i]))
        return false;
    }
    return true;
  }
  return a == b;
}

// An empty array passes, so a body can be emptied.
bool isArrayOfObjects(const Json& value) {
  if (!value.is_array())
    return false;
  for (const Json& element : value) {
    if (!element.is_object())
      return false;
  }
  return true;
}

}  // namespace

DropEditCubit::DropEditCubit(Store<DropDoc>& store, std::function<std::string()> currentArea,
                             Scheduler& scheduler)
    : DocEditCubit<DropDoc>(DropDoc::fromJson(Json::object()), store, std::move(currentArea),
                            scheduler) {}

Task<bool> DropEditCubit::load(std::optional<std::string> id, std::optional<std::string> type) {
  const DropType dropType = dropTypeFromString(type ? Json(*type) : Json(nullptr));
  // The area is asked for when the factory runs, not when load() is called. It captures `this`, so
  // the cubit must outlive the opening.
  std::function<DropDoc()> makeNew = [this, dropType] {
    return initNewDrop(currentArea(), dropType);
  };
  co_return co_await open(std::move(id), std::move(makeNew));
}

void DropEditCubit::setTitle(std::string title) {
  // The stored form of the title, so a paste that only differs in line breaks writes nothing.
  title = singleLineTitle(title);
  if (title == latest().title)
    return;
  update(latest().copyWith({.title = std::move(title)}), false);
}

void DropEditCubit::setBody(const Json& body) {
  if (!isArrayOfObjects(body)) {
    logWarning("a drop body must be an array of objects; the change is ignored");
    return;
  }
  if (sameJson(Json(latest().body), body))
    return;
  update(latest().copyWith({.body = body.get<std::vector<Json>>()}), false);
}

void DropEditCubit::setOccurred(std::string date) {
  // A missing date equals "", so clearing an undated drop writes nothing.
  if (date == latest().occurredOn.value_or(""))
    return;
  update(latest().copyWith({.occurredOn = std::move(date)}), true);
}

// No comparison here or in the setters below: even an unchanged value goes to update().
void DropEditCubit::setTags(TextSet tags) {
  update(latest().copyWith({.tags = std::move(tags)}), true);
}

void DropEditCubit::setArea(std::string_view area) {
  update(latest().copyWith({.area = lowerCasedArea(area)}), true);
}

void DropEditCubit::setReadIn(std::vector<std::string> areas) {
  update(latest().copyWith({.readIn = std::move(areas)}), true);
}

void DropEditCubit::setFlows(DropFlows flows) {
  update(latest().copyWith({.flows = std::move(flows)}), true);
}

void DropEditCubit::toggleOption(std::string_view key) {
  update(latest().copyWith({.options = toggledOption(latest().options, key)}), true);
}

void DropEditCubit::moveToTrash() {
  update(latest().copyWith({.deletedAt = now()}), true);
}

}  // namespace zorv
