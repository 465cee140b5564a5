#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "notes/doc_cache.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/cubit.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

struct DropHelperState {
  std::vector<std::shared_ptr<const DropDoc>> list{};
  bool isLoading = false;

  bool operator==(const DropHelperState&) const = default;
};

// The reading list of the filter's area. Loads once at creation, then again only when the
// filter's area changes (or when asked).
class DropHelperCubit : public Cubit<DropHelperState> {
 public:
  DropHelperCubit(Store<DropDoc>& drops, DocFilterCubit& filter);

  // Loads for the current filter's area; a failed query keeps the previous list.
  Task<void> reloadList();

  // The area of the last load, none before the first.
  const std::optional<std::string>& loadedArea() const { return area_; }

 private:
  Store<DropDoc>& drops_;
  DocFilterCubit& filter_;
  DocCache<DropDoc> docs_;
  std::optional<std::string> area_;
  // Last, so that it ends first.
  Subscription filterSubscription_;
};

}  // namespace zorv
