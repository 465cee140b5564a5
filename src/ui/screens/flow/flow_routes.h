#pragma once

#include <optional>

#include "ui/navigate/router.h"

namespace zorv {

// Route /flows — clears the search, reloads the flow list and shows it.
std::optional<RoutePage> buildFlowListRoute(const RouteContext& context);
// Route /flows/:id — "new" makes a new flow. The flow loads in the background.
std::optional<RoutePage> buildFlowEditRoute(const RouteContext& context);
// Route /flows/:id/sort — the flow's drops in order; the extra value {"customBack": true} gives
// the screen a close button that leads home.
std::optional<RoutePage> buildFlowSortRoute(const RouteContext& context);

}  // namespace zorv
