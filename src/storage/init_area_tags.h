#pragma once

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "runtime/task.h"
#include "storage/areas_cubit.h"
#include "storage/store.h"
#include "storage/tags_cubit.h"

namespace zorv {

// Rebuilds the known areas and tags from every stored drop and flow, trashed ones included:
// the drops' areas and tags first, then the flows'.
Task<void> initAreaTags(Store<DropDoc>& drops, Store<FlowDoc>& flows, AreasCubit& areas,
                        TagsCubit& tags);

}  // namespace zorv
