/*
 * Gives the drop screen tests an app shell whose router can open the drop routes, plus the editor
 * cubit from the service registry. The routes go in through the callback handed to the base
 * constructor, so derived fixtures start with them.
 */
#pragma once

#include "notes/drop_edit_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "ui/screens/drop/drop_routes.h"
#include "ui/settings/settings_test_support.h"
#include "ui/support/app_screens_fixture.h"
#include "ui/support/screen_helpers.h"

namespace zorv::testing {

// The app's screens with the drop routes registered.
class DropScreensTest : public AppScreensTest {
 protected:
  DropScreensTest()
      : AppScreensTest([](Router& router) {
          router.addRoute(routeDropGet(), buildDropEditRoute);
          router.addRoute(routeDropHelper(), buildDropHelperRoute);
        }) {}

  DropEditCubit& editor() { return services().get<DropEditCubit>(); }
};

}  // namespace zorv::testing
