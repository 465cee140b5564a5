/*
 * Turns the text of a location into one of the registered routes plus its decoded parameters.
 * matchRoute splits the text with GLib while path and query are still percent-encoded, cuts the
 * path into segments, compares these with one route after another and reads the query for the
 * first route that fits. A route's pattern is rebuilt by walking its parent links, the same links
 * pageRoutes follows to list the pages of a stack. Malformed input at any stage ends in an empty
 * optional.
 */
#include "app/route_match.h"

#include <glib.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zorv {

namespace {

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct HashTableDeleter {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

// Segments after the leading "/", each percent-decoded; none when the path is not usable.
std::optional<std::vector<std::string>> splitPath(std::string_view path) {
  if (path.empty() || path.front() != '/')
    return std::nullopt;
  path.remove_prefix(1);
  if (!path.empty() && path.back() == '/')
    path.remove_suffix(1);
  std::vector<std::string> segments;
  // A bare "/" has nothing left here and gives zero segments, which is what the root's empty
  // pattern matches.
  if (path.empty())
    return segments;
  for (;;) {
    auto slash = path.find('/');
    std::string raw(path.substr(0, slash));
    // Just one trailing "/" was removed above, so "/flows//" still has an empty second piece here
    // and is refused.
    if (raw.empty())
      return std::nullopt;
    // "/" is illegal so an escaped slash cannot forge an extra segment; NUL is always refused.
    GCharPtr decoded(g_uri_unescape_string(raw.c_str(), "/"));
    if (!decoded || *decoded == '\0')
      return std::nullopt;
    segments.emplace_back(decoded.get());
    if (slash == std::string_view::npos)
      break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

std::optional<RouteParams> parseQuery(const char* query) {
  RouteParams params;
  if (query == nullptr || *query == '\0')
    return params;
  GError* error = nullptr;
  std::unique_ptr<GHashTable, HashTableDeleter> table(
      g_uri_parse_params(query, -1, "&", G_URI_PARAMS_WWW_FORM, &error));
  // A query GLib cannot read, such as a name without "=" or a broken escape, is refused as a
  // whole.
  if (!table) {
    g_clear_error(&error);
    return std::nullopt;
  }
  GHashTableIter iter;
  gpointer key = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&iter, table.get());
  // The strings are copied because the table frees its own when it goes out of scope.
  while (g_hash_table_iter_next(&iter, &key, &value))
    params[static_cast<const char*>(key)] = static_cast<const char*>(value);
  return params;
}

// Pattern segments from the root down, the root's own "/" left out.
std::vector<const InRoute*> patternOf(const InRoute& route) {
  std::vector<const InRoute*> chain;
  for (const InRoute* r = &route; r->parent() != nullptr; r = r->parent())
    chain.insert(chain.begin(), r);
  return chain;
}

std::optional<RouteParams> matchSegments(const InRoute& route,
                                         const std::vector<std::string>& segments) {
  auto pattern = patternOf(route);
  // A route does not match on a mere prefix, and equal lengths keep segments[i] in range below.
  if (pattern.size() != segments.size())
    return std::nullopt;
  RouteParams params;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i]->isParam())
      params[pattern[i]->segment()] = segments[i];
    else if (pattern[i]->segment() != segments[i])
      return std::nullopt;
  }
  return params;
}

}  // namespace

std::span<const InRoute* const> registeredRoutes() {
  // The order matters: matchRoute takes the first fit, so a route with a fixed segment must stand
  // before one whose parameter would accept the same text. The array is static because the
  // returned span points into it.
  static const std::array<const InRoute*, 17> routes{
      &routeRoot(),    &routeDropHelper(), &routeDrops(),    &routeDropGet(),      &routeFlows(),
      &routeFlowGet(), &routeFlowSort(),   &routeAuth(),     &routeAuthGet(),      &routeExports(),
      &routeImports(), &routeDownloads(),  &routeSettings(), &routeGroupedAreas(), &routeInfo(),
      &routeAppInfo(), &routeTest(),
  };
  return routes;
}

std::vector<const InRoute*> pageRoutes(const InRoute& route) {
  std::vector<const InRoute*> chain;
  for (const InRoute* r = &route; r != nullptr; r = r->parent()) {
    // Compared by address, so this relies on the route functions returning the same object at each
    // call.
    if (r != &routeDrops())
      chain.insert(chain.begin(), r);
  }
  return chain;
}

std::optional<RouteMatch> matchRoute(std::string_view location) {
  // GLib takes NUL-terminated text; an embedded NUL would silently cut the location short.
  if (location.find('\0') != std::string_view::npos)
    return std::nullopt;
  const std::string text(location);
  char* scheme = nullptr;
  char* userinfo = nullptr;
  char* host = nullptr;
  int port = -1;
  char* path = nullptr;
  char* query = nullptr;
  char* fragment = nullptr;
  // Path and query stay encoded so that separators are found first and escapes decoded afterwards;
  // decoding here would turn "%2F" into a real separator.
  const auto flags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY |
                                            G_URI_FLAGS_ENCODED_FRAGMENT);
  const bool split = g_uri_split(text.c_str(), flags, &scheme, &userinfo, &host, &port, &path,
                                 &query, &fragment, nullptr);
  // Ownership is taken before the checks below, so that each early return frees the strings.
  GCharPtr ownScheme(scheme), ownUserinfo(userinfo), ownHost(host), ownPath(path), ownQuery(query),
      ownFragment(fragment);
  // A location is a path: "//x" would otherwise be read as a host.
  if (!split || scheme != nullptr || host != nullptr || userinfo != nullptr || port != -1)
    return std::nullopt;

  auto segments = splitPath(path == nullptr ? "" : path);
  if (!segments)
    return std::nullopt;
  for (const InRoute* route : registeredRoutes()) {
    auto pathParams = matchSegments(*route, *segments);
    if (!pathParams)
      continue;
    // The query belongs to no pattern, so a bad one refuses the location instead of trying the
    // next route.
    auto queryParams = parseQuery(query);
    if (!queryParams)
      return std::nullopt;
    return RouteMatch{.route = route,
                      .pathParams = std::move(*pathParams),
                      .queryParams = std::move(*queryParams)};
  }
  return std::nullopt;
}

}  // namespace zorv
