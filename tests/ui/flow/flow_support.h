/*
 * Gives the flow tests the app's screens with the list, edit and sort routes, plus short ways to
 * reach the flow store and the edit cubit. Store calls block until done, and navigation settles
 * the page, so a test can check results at once.
 */
#pragma once

#include <string>
#include <utility>

#include "documents/flow_doc.h"
#include "documents/json.h"
#include "notes/flow_edit_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/store.h"
#include "ui/screens/flow/flow_routes.h"
#include "ui/support/app_screens_fixture.h"
#include "ui/support/screen_helpers.h"

namespace zorv::testing {

// The app's screens with the flow routes registered.
class FlowScreensTest : public AppScreensTest {
 protected:
  FlowScreensTest()
      : AppScreensTest([](Router& router) {
          router.addRoute(routeFlows(), buildFlowListRoute);
          router.addRoute(routeFlowGet(), buildFlowEditRoute);
          router.addRoute(routeFlowSort(), buildFlowSortRoute);
        }) {}

  Store<FlowDoc>& flows() { return services().get<Store<FlowDoc>>(); }
  FlowEditCubit& editor() { return services().get<FlowEditCubit>(); }

  using AppScreensTest::store;
  FlowDoc store(FlowDoc flow) {
    // An empty creation time replaces both stamps, even if the caller had set updatedAt.
    if (flow.createdAt.empty())
      flow.createdAt = flow.updatedAt = "2024-06-01 12:00:00.000Z";
    return blockOn(flows().put(flow.id, flow));
  }
  // value() throws when the flow is not stored.
  FlowDoc storedFlow(const std::string& id) { return blockOn(flows().get(id)).value(); }

  // The flow screens load through posted work, done before the test goes on.
  void go(const std::string& location, Json extra = nullptr) {
    AppScreensTest::go(location, std::move(extra));
    settle();
  }
};

}  // namespace zorv::testing
