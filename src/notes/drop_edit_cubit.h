#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/json.h"
#include "documents/text_set.h"
#include "notes/doc_edit_cubit.h"
#include "runtime/scheduler.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// The one drop open for editing. Title and body are saved 300 ms after the last change (typing);
// every other change is saved at once. The state is published only after its write, and a
// failed write is logged and leaves the state as it was.
class DropEditCubit : public DocEditCubit<DropDoc> {
 public:
  // `currentArea` gives the filter's area, where new drops go.
  DropEditCubit(Store<DropDoc>& store, std::function<std::string()> currentArea,
                Scheduler& scheduler = currentScheduler());

  // Without id, stores and opens a new drop of the named type ("list"; anything else is text).
  Task<bool> load(std::optional<std::string> id, std::optional<std::string> type = std::nullopt);

  void setTitle(std::string title);
  // A Delta (text drop) or the list items (list drop). Anything but an array of objects is
  // refused; a body structurally equal to the current one changes nothing.
  void setBody(const Json& body);
  // "" removes the date.
  void setOccurred(std::string date);
  void setTags(TextSet tags);
  void setArea(std::string_view area);
  void setReadIn(std::vector<std::string> areas);
  void setFlows(DropFlows flows);
  // "readonly", "blur" or "hideTitle".
  void toggleOption(std::string_view key);
  void moveToTrash();
};

}  // namespace zorv
