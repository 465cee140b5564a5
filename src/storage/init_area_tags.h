#pragma once

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "runtime/task.h"
#include "storage/areas_cubit.h"
#include "storage/record_change.h"
#include "storage/store.h"
#include "storage/tags_cubit.h"

namespace zorv {

// Rebuilds the known areas and tags from every stored drop and flow, trashed ones included:
// the drops' areas and tags first, then the flows'.
Task<void> initAreaTags(Store<DropDoc>& drops, Store<FlowDoc>& flows, AreasCubit& areas,
                        TagsCubit& tags);

// The same after a batch of changes, reading only the changed records: adds the areas and tags
// they bring (saving nothing when all are known), and rebuilds from every record only when a
// change may have taken away the last use of one.
Task<void> updateAreaTags(const ChangeBatch& batch, Store<DropDoc>& drops, Store<FlowDoc>& flows,
                          AreasCubit& areas, TagsCubit& tags);

}  // namespace zorv
