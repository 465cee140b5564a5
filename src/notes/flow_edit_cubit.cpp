/*
 * Edits one flow on top of DocEditCubit: load opens it, and each setter passes update a changed
 * copy of latest(). Title, body and date are first compared with latest(), so setting the same
 * value again causes no update.
 */
#include "notes/flow_edit_cubit.h"

#include <utility>

#include "documents/text_helpers.h"
#include "documents/timestamp.h"
#include "notes/init_new_doc.h"
#include "runtime/errors.h"
#include "runtime/logger.h"

namespace zorv {

// An empty JSON object gives the cubit a default flow to hold until load opens one.
FlowEditCubit::FlowEditCubit(Store<FlowDoc>& store, std::function<std::string()> currentArea,
                             Scheduler& scheduler)
    : DocEditCubit<FlowDoc>(FlowDoc::fromJson(Json::object()), store, std::move(currentArea),
                            scheduler) {}

// The area is asked for when makeNew runs, not when load is called.
Task<bool> FlowEditCubit::load(std::optional<std::string> id) {
  std::function<FlowDoc()> makeNew = [this] { return initNewFlow(currentArea()); };
  co_return co_await open(std::move(id), std::move(makeNew));
}

void FlowEditCubit::setTitle(std::string title) {
  // The stored form of the title, so a paste that only differs in line breaks writes nothing.
  title = singleLineTitle(title);
  if (title == latest().title)
    return;
  update(latest().copyWith({.title = std::move(title)}), false);
}

// Anything but an object is logged and leaves the flow as it was.
void FlowEditCubit::setBody(const Json& body) {
  if (!body.is_object()) {
    logWarning("a flow body must be a JSON object; the change is ignored");
    return;
  }
  // Read as a stored flow reads it, so both sides are compared in the same normal form.
  FlowBody next = FlowDoc::fromJson(Json{{"body", body}}).body;
  if (next == latest().body)
    return;
  update(latest().copyWith({.body = std::move(next)}), false);
}

void FlowEditCubit::setOccurred(std::string date) {
  // A missing date compares as empty, so clearing a date that was not set does nothing.
  if (date == latest().occurredOn.value_or(""))
    return;
  update(latest().copyWith({.occurredOn = std::move(date)}), false);
}

void FlowEditCubit::setTags(TextSet tags) {
  update(latest().copyWith({.tags = std::move(tags)}), true);
}

void FlowEditCubit::setArea(std::string_view area) {
  update(latest().copyWith({.area = lowerCasedArea(area)}), true);
}

void FlowEditCubit::toggleOption(std::string_view key) {
  update(latest().copyWith({.options = toggledOption(latest().options, key)}), false);
}

// A deletedAt that is not null keeps the flow out of the FlowActiveListCubit lists.
void FlowEditCubit::moveToTrash() {
  update(latest().copyWith({.deletedAt = now()}), true);
}

}  // namespace zorv
