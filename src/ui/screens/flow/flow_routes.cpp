/*
 * Turns the three flow routes into pages. Each builder prepares the shared cubits, starts the
 * loading with spawn() and returns its page without waiting; the screens then follow the cubits'
 * states. The order of preparing, making the screen and loading differs from route to route and
 * matters.
 */
#include "ui/screens/flow/flow_routes.h"

#include <functional>
#include <string>
#include <utility>

#include "notes/doc_filter_cubit.h"
#include "notes/flow_edit_cubit.h"
#include "notes/flow_list_cubit.h"
#include "notes/flow_sort_cubit.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "runtime/task.h"
#include "ui/screens/flow/flow_edit_screen.h"
#include "ui/screens/flow/flow_list_screen.h"
#include "ui/screens/flow/flow_sort_screen.h"

namespace zorv {

namespace {

constexpr const char* kNewId = "new";

// The id and the callback are taken by value, so they live in the coroutine while it waits,
// whatever happens to the caller's copies.
Task<void> loadFlow(FlowEditCubit& editor, std::optional<std::string> id,
                    std::function<void(bool)> onLoaded) {
  auto load = editor.load(std::move(id));
  const bool loaded = co_await std::move(load);
  onLoaded(loaded);
}

// A route without an id parameter gives an empty string, which the edit route treats as a new flow
// and the sort route as nothing to load.
std::string pathId(const RouteContext& context) {
  const auto it = context.match.pathParams.find("id");
  return it == context.match.pathParams.end() ? std::string() : it->second;
}

}  // namespace

std::optional<RoutePage> buildFlowListRoute(const RouteContext&) {
  logDebug(">>> router:flow-list");
  // The search is cleared before the reload starts, so that the reload does not work with an old
  // search.
  services().get<DocFilterCubit>().clearSearch();
  spawn(services().get<FlowListCubit>().reloadList());
  return RoutePage{.main = Gtk::make_managed<FlowListScreen>()};
}

std::optional<RoutePage> buildFlowEditRoute(const RouteContext& context) {
  const std::string id = pathId(context);
  logDebug(">>> router:flow-edit #" + (id.empty() ? std::string(kNewId) : id));
  // The screen's form takes over the first flow opened after it exists.
  auto* screen = Gtk::make_managed<FlowEditScreen>();
  // An empty optional asks for a new flow: the path id "new" leaves it empty, while "42" is passed
  // on as "42".
  std::optional<std::string> loadId;
  if (!id.empty() && id != kNewId)
    loadId = id;
  spawn(loadFlow(services().get<FlowEditCubit>(), std::move(loadId), screen->loadListener()));
  return RoutePage{.main = screen};
}

std::optional<RoutePage> buildFlowSortRoute(const RouteContext& context) {
  const std::string id = pathId(context);
  logDebug(">>> router:flow-sort #" + id);
  auto& sort = services().get<FlowSortCubit>();
  // The sort body shows the cubit's state as soon as it is made; without the clear, the drops of
  // the flow sorted before would appear first.
  sort.clear();
  if (!id.empty())
    spawn(sort.load(id));
  // value() throws on JSON that is not an object, so the type is checked first; a missing key
  // gives false.
  const bool customBack = context.extra.is_object() && context.extra.value("customBack", false);
  return RoutePage{.main = Gtk::make_managed<FlowSortScreen>(id, customBack)};
}

}  // namespace zorv
