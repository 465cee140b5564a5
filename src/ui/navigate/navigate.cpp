/*
 * Turns navigation requests into locations built from the route objects and passes them to the
 * router. Going to a page also places the pages of its parent routes beneath it. A location
 * without a match or a registered page only logs a warning, so the current pages stay; where clear
 * ran first, the popped pages are already gone.
 */
#include "ui/navigate/navigate.h"

#include "app/in_route.h"
#include "ui/frame/app_shell.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/router.h"

namespace zorv {

namespace {
std::string withId(const InRoute& route, const std::string& id) {
  return route.path({{"id", id}});
}
}  // namespace

Navigate::Navigate() : router_(appShell().router()) {}

void Navigate::back() {
  router_.pop();
}

// Each pop shows the page below and announces a change, so listeners hear every step.
void Navigate::clear() {
  while (router_.canPop())
    router_.pop();
}

void Navigate::toRoot() {
  clear();
  router_.go(routeRoot().path());
}

void Navigate::toDropEdit(const std::string& id) {
  router_.go(withId(routeDropGet(), id));
}

// The literal "new" takes the place of the id, and the type travels in the query, which only the
// requested page receives.
void Navigate::toDropNew(DropType type) {
  const std::string query = "type=" + std::string(dropTypeName(type));
  router_.go(routeDropGet().path({{"id", "new"}}, query));
}

void Navigate::toDropHelper() {
  router_.go(routeDropHelper().path());
}

void Navigate::toFlowList() {
  clear();
  router_.go(routeFlows().path());
}

void Navigate::toFlowEdit(const std::string& id) {
  router_.go(withId(routeFlowGet(), id));
}

void Navigate::toFlowNew() {
  router_.go(withId(routeFlowGet(), "new"));
}

// The flag goes as the extra value, not in the location, and is lost once a pop leaves the page.
void Navigate::toFlowSort(const std::string& id, bool customBack) {
  clear();
  router_.go(withId(routeFlowSort(), id), Json{{"customBack", customBack}});
}

void Navigate::toAuth() {
  router_.go(routeAuth().path());
}

void Navigate::toAuthEdit(const std::string& id) {
  router_.go(withId(routeAuthGet(), id));
}

void Navigate::toExports() {
  router_.go(routeExports().path());
}

void Navigate::toImports() {
  router_.go(routeImports().path());
}

void Navigate::toDownloads() {
  router_.go(routeDownloads().path());
}

void Navigate::toSettings() {
  router_.go(routeSettings().path());
}

void Navigate::toGroupedAreas() {
  router_.go(routeGroupedAreas().path());
}

void Navigate::toInfo() {
  router_.go(routeInfo().path());
}

void Navigate::toAppInfo() {
  router_.go(routeAppInfo().path());
}

}  // namespace zorv
