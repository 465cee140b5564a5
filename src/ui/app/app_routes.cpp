/*
 * Fills the router's table with page builders. Screens that need nothing from the route go through
 * screenPage(), the start page has its own builder that also reloads data, and the remaining
 * routes use builder functions declared with their screens. Nothing is built while registering:
 * screens and services are touched only when a builder is called.
 */
#include "ui/app/app_routes.h"

#include "app/in_route.h"
#include "notes/drop_list_cubit.h"
#include "notes/flow_active_list_cubit.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "ui/navigate/router.h"
#include "ui/screens/auth/auth_routes.h"
#include "ui/screens/auth_key/auth_key_routes.h"
#include "ui/screens/data/data_downloads_screen.h"
#include "ui/screens/data/data_export_screen.h"
#include "ui/screens/data/data_import_screen.h"
#include "ui/screens/drop/drop_list_screen.h"
#include "ui/screens/drop/drop_routes.h"
#include "ui/screens/flow/flow_routes.h"
#include "ui/screens/info/app_info_screen.h"
#include "ui/screens/info/info_screen.h"
#include "ui/screens/settings/grouped_areas_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/settings/test_screen.h"

namespace zorv {

namespace {

// Makes a builder for a screen that takes nothing from the route. The name is only logged, so it
// does not have to match the route. Each call creates a new screen, managed so that the container
// it is added to owns it.
template <typename Screen>
Router::PageBuilder screenPage(std::string routeName) {
  return [routeName = std::move(routeName)](const RouteContext&) -> std::optional<RoutePage> {
    logDebug(">>> router:" + routeName);
    return RoutePage{.main = Gtk::make_managed<Screen>()};
  };
}

}  // namespace

void registerAppRoutes(Router& router) {
  router.addRoute(routeRoot(), [](const RouteContext&) -> std::optional<RoutePage> {
    logDebug(">>> router:area-main");
    // Both reloads are spawned and not awaited, so the page does not wait for their results and
    // the lists may arrive after it is shown.
    spawn(services().get<DropListCubit>().reloadList());
    spawn(services().get<FlowActiveListCubit>().reloadList());
    return RoutePage{.main = Gtk::make_managed<DropListScreen>()};
  });
  router.addRoute(routeDropHelper(), buildDropHelperRoute);
  router.addRoute(routeDropGet(), buildDropEditRoute);
  router.addRoute(routeFlows(), buildFlowListRoute);
  router.addRoute(routeFlowGet(), buildFlowEditRoute);
  router.addRoute(routeFlowSort(), buildFlowSortRoute);
  router.addRoute(routeAuth(), buildAuthRoute);
  router.addRoute(routeAuthGet(), buildAuthEditRoute);
  router.addRoute(routeSettings(), screenPage<SettingsScreen>("settings"));
  router.addRoute(routeGroupedAreas(), screenPage<GroupedAreasScreen>("grouped-areas"));
  router.addRoute(routeInfo(), screenPage<InfoScreen>("info"));
  router.addRoute(routeAppInfo(), screenPage<AppInfoScreen>("app-info"));
  router.addRoute(routeTest(), screenPage<TestScreen>("test"));
  router.addRoute(routeExports(), screenPage<DataExportScreen>("exports"));
  router.addRoute(routeImports(), screenPage<DataImportScreen>("imports"));
  router.addRoute(routeDownloads(), screenPage<DataDownloadsScreen>("downloads"));
}

}  // namespace zorv
