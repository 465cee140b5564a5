/*
 * Turns a matched route into its page. Each builder starts the loading as a background task and
 * returns the widgets without waiting for it; the edit screen learns the outcome through the
 * listener it hands out.
 */
#include "ui/screens/drop/drop_routes.h"

#include <functional>
#include <string>
#include <utility>

#include "notes/drop_edit_cubit.h"
#include "notes/drop_helper_cubit.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "runtime/task.h"
#include "ui/screens/drop/drop_edit_screen.h"
#include "ui/screens/drop/drop_helper_screen.h"

namespace zorv {

namespace {

constexpr const char* kNewId = "new";

// The id, type and listener are taken by value because the coroutine goes on after the caller has
// returned. The editor is a reference and must outlive the load.
Task<void> loadDrop(DropEditCubit& editor, std::optional<std::string> id, std::string type,
                    std::function<void(bool)> onLoaded) {
  auto load = editor.load(std::move(id), std::move(type));
  const bool loaded = co_await std::move(load);
  onLoaded(loaded);
}

std::string paramOr(const RouteParams& params, const char* name, std::string fallback) {
  const auto it = params.find(name);
  return it == params.end() ? std::move(fallback) : it->second;
}

}  // namespace

std::optional<RoutePage> buildDropEditRoute(const RouteContext& context) {
  const std::string id = paramOr(context.match.pathParams, "id", kNewId);
  const std::string type = paramOr(context.match.queryParams, "type", "text");
  logDebug(">>> router:drop-edit #" + id);
  // The screen's form takes over the first drop opened after it exists.
  auto* screen = Gtk::make_managed<DropEditScreen>(id == kNewId);
  // Stays empty for a new drop: /drops/new without a type loads no id with the type "text", while
  // /drops/42 loads the id 42.
  std::optional<std::string> loadId;
  if (id != kNewId)
    loadId = id;
  spawn(loadDrop(services().get<DropEditCubit>(), std::move(loadId), type, screen->loadListener()));
  return RoutePage{.main = screen, .side = Gtk::make_managed<DropHelperScreen>(true, false)};
}

std::optional<RoutePage> buildDropHelperRoute(const RouteContext&) {
  logDebug(">>> router:drop-helper");
  spawn(services().get<DropHelperCubit>().reloadList());
  return RoutePage{.main = Gtk::make_managed<DropHelperScreen>(false, false)};
}

}  // namespace zorv
