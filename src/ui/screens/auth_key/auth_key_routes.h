#pragma once

#include <optional>

#include "ui/navigate/router.h"

namespace zorv {

// "/auth/:id": the key screen of the account; an empty id shows "Empty id" and no page.
std::optional<RoutePage> buildAuthEditRoute(const RouteContext& context);

}  // namespace zorv
