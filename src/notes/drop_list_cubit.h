#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "notes/doc_filter.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_list_row.h"
#include "notes/drop_query_cache.h"
#include "notes/search_text_worker.h"
#include "runtime/cubit.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

struct DropListState {
  // Shared with the cache, so publishing a long list copies no row.
  std::vector<std::shared_ptr<const DropListRow>> list{};
  bool isLoading = false;
  bool isAllAreas = false;  // the filter's area was empty
  bool isTrash = false;
  std::optional<bool> isOccurred{};

  bool operator==(const DropListState&) const = default;
};

// The drop list: the drops the filter selects, reloaded on every published filter and updated
// in place after changes. Once a load
// finds many drops without search texts, a worker makes them, so that no keystroke has to.
class DropListCubit : public Cubit<DropListState> {
 public:
  // At least this many drops without search texts start the worker.
  static constexpr std::size_t kWorkerTexts = 256;
  // Records a first query reads per turn of the loop.
  static constexpr std::size_t kReadAheadStep = 2000;

  DropListCubit(Store<DropDoc>& drops, DocFilterCubit& filter);

  // A failed query is not caught: the state stays loading until the next load succeeds.
  Task<void> loadList(DocFilter filter);
  // loadList with the current filter.
  Task<void> reloadList();
  // The list with the current filter after the drops under `keys` changed: only those are read
  // again and put in their places, without a loading state in between.
  void updateList(const std::vector<std::string>& keys);

  // What a tile shows under the title: the leading lines of the drop's current text, read now
  // from as much of its body as they need; empty when the drop is gone or does not read (which
  // is logged).
  std::string previewText(const DropListRow& row) const;
  // Whether the worker is making search texts.
  bool isMakingSearchTexts() const { return texts_.isRunning(); }

 private:
  void takeSearchTexts();
  void show(std::vector<std::shared_ptr<const DropListRow>> list, const DocFilter& filter);

  Store<DropDoc>& drops_;
  DocFilterCubit& filter_;
  DropQueryCache rows_;
  SearchTextWorker texts_;
  std::uint64_t loads_ = 0;
  // Expires with the cubit, which a load waiting for the loop's next turn outlives.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Last, so that it ends first.
  Subscription filterSubscription_;
};

}  // namespace zorv
