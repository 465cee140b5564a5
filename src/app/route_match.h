#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/in_route.h"

namespace zorv {

struct RouteMatch {
  const InRoute* route = nullptr;
  RouteParams pathParams{};
  // Decoded; of a repeated name the last value wins.
  RouteParams queryParams{};
};

// The routes that have a screen, in registration order (the flow exports route has none).
std::span<const InRoute* const> registeredRoutes();

// The routes whose pages make up the page stack of `route`, from the root up to `route` itself:
// every ancestor with a page of its own lies below (the "drops" route has none).
std::vector<const InRoute*> pageRoutes(const InRoute& route);

// Matches a location such as "/flows/abc/sort?x=1". Locations come from links, so anything
// malformed (no leading "/", a scheme or host, bad escapes, empty segments) matches nothing.
// One trailing "/" is ignored; a fragment is ignored.
std::optional<RouteMatch> matchRoute(std::string_view location);

}  // namespace zorv
