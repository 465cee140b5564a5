#pragma once

#include <optional>

#include "ui/navigate/router.h"

namespace zorv {

// The account screen; a location whose query carries a token first asks the user whether to
// link that account.
std::optional<RoutePage> buildAuthRoute(const RouteContext& context);

}  // namespace zorv
