#include "ui/sheets/flow_changer.h"

#include <utility>

#include "notes/flow_edit_cubit.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"

namespace zorv {
namespace {

// The id and the change live in this frame, and so does the ChangeWith its task runs on.
Task<void> runChange(std::string id, FlowChange change) {
  FlowEditCubit& editor = services().get<FlowEditCubit>();
  if (editor.latest().id == id) {
    auto flushed = editor.flush();
    co_await std::move(flushed);
  }
  ChangeWith<FlowDoc> changeWith(id);
  auto written = change(changeWith);
  co_await std::move(written);
}

}  // namespace

void changeFlow(std::string id, FlowChange change) {
  spawn(runChange(std::move(id), std::move(change)));
}

}  // namespace zorv
