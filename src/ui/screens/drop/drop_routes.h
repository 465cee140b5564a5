#pragma once

#include <optional>

#include "ui/navigate/router.h"

namespace zorv {

// Route /drops/:id — "new" (with the query parameter "type", "text" by default) makes a new drop.
// The drop loads in the background; the edit screen comes with the reading list helper as its
// side panel.
std::optional<RoutePage> buildDropEditRoute(const RouteContext& context);
// Route /drop-helper — the reading list helper as a full page.
std::optional<RoutePage> buildDropHelperRoute(const RouteContext& context);

}  // namespace zorv
