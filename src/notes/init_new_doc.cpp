/*
 * Builds unsaved documents on a shared stamping step that sets times, id and area; the drop maker
 * then adds the type and a body to match.
 */
#include "notes/init_new_doc.h"

#include <stdexcept>
#include <utility>

#include "documents/timestamp.h"
#include "documents/zorv_id.h"

namespace zorv {
namespace {

// createdAt, updatedAt and id all name the same moment.
template <typename T>
T stampedNew(std::string area) {
  T doc;
  doc.createdAt = now();
  // Copied, because a second now() could give a later moment than the one the id is made from.
  doc.updatedAt = doc.createdAt;
  const auto id = Zuid::fromString(doc.createdAt);
  if (!id)
    throw std::logic_error("the current time does not make an id");
  doc.id = *id;
  doc.area = std::move(area);
  return doc;
}

}  // namespace

DropDoc initNewDrop(std::string area, DropType type) {
  auto drop = stampedNew<DropDoc>(std::move(area));
  drop.type = type;
  drop.body = type == DropType::list ? std::vector<Json>{Json{{"check", true}}} : emptyDeltaBody();
  return drop;
}

FlowDoc initNewFlow(std::string area) {
  return stampedNew<FlowDoc>(std::move(area));
}

}  // namespace zorv
