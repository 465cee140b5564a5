#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "documents/flow_doc.h"
#include "documents/json.h"
#include "documents/text_set.h"
#include "notes/doc_edit_cubit.h"
#include "runtime/scheduler.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// The one flow open for editing. Unlike drops, the date and the options are also saved 300 ms
// after the last change; tags, area and trash are saved at once.
class FlowEditCubit : public DocEditCubit<FlowDoc> {
 public:
  // `currentArea` gives the filter's area, where new flows go.
  FlowEditCubit(Store<FlowDoc>& store, std::function<std::string()> currentArea,
                Scheduler& scheduler = currentScheduler());

  // Without id, stores and opens a new flow.
  Task<bool> load(std::optional<std::string> id);

  void setTitle(std::string title);
  // The book fields as a JSON object; anything else is refused. Only the book fields are kept,
  // and a body that keeps the same ones changes nothing.
  void setBody(const Json& body);
  // "" removes the date.
  void setOccurred(std::string date);
  void setTags(TextSet tags);
  void setArea(std::string_view area);
  // "readonly", "blur" or "hideTitle".
  void toggleOption(std::string_view key);
  void moveToTrash();
};

}  // namespace zorv
