/*
 * Describes the application's pages as a tree of path segments and turns a route into a concrete
 * path or a pattern. Each route points to its parent, and both the path and the list of parameter
 * names are built by recursing to the root and adding this route's part on the way back. The
 * accessor functions create the shared route objects on first use, parents before children.
 */
#include "app/in_route.h"

#include <utility>

namespace zorv {

namespace {

// Runs of slashes come from the root's own "/" and from empty or slash-carrying values.
std::string collapseSlashes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '/' && !out.empty() && out.back() == '/')
      continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace

// The parent is borrowed, not owned, and must outlive this route; a null parent marks the root.
InRoute::InRoute(const InRoute* parent, std::string segment, bool isParam)
    : parent_(parent), segment_(std::move(segment)), isParam_(isParam) {}

std::string InRoute::base(const RouteParams& params) const {
  if (!isParam_)
    return segment_;
  if (auto it = params.find(segment_); it != params.end())
    return it->second;
  return ":" + segment_;
}

std::string InRoute::path(const RouteParams& params, std::optional<std::string_view> query) const {
  // The root's segment is already a slash, so "drops" joins to "//drops" and collapses to
  // "/drops". With {"id": "7"} routeFlowSort gives "/flows/7/sort", without a value
  // "/flows/:id/sort".
  std::string joined = parent_ ? parent_->path(params) + "/" + base(params) : base(params);
  std::string out = collapseSlashes(joined);
  // Added after the collapsing, so double slashes inside the query stay; a query that is present
  // but empty still leaves a trailing "?".
  if (query) {
    out += '?';
    out += *query;
  }
  return out;
}

std::vector<std::string> InRoute::params() const {
  std::vector<std::string> names = parent_ ? parent_->params() : std::vector<std::string>{};
  if (isParam_)
    names.push_back(segment_);
  return names;
}

// Function-local statics: routes refer to their parents, so construction order matters.
const InRoute& routeRoot() {
  static const InRoute route(nullptr, "/");
  return route;
}
const InRoute& routeDropHelper() {
  static const InRoute route(&routeRoot(), "drop-helper");
  return route;
}
const InRoute& routeDrops() {
  static const InRoute route(&routeRoot(), "drops");
  return route;
}
const InRoute& routeDropGet() {
  // The flag makes "id" a parameter name instead of literal text.
  static const InRoute route(&routeDrops(), "id", true);
  return route;
}
const InRoute& routeFlows() {
  static const InRoute route(&routeRoot(), "flows");
  return route;
}
const InRoute& routeFlowGet() {
  static const InRoute route(&routeFlows(), "id", true);
  return route;
}
const InRoute& routeFlowSort() {
  // Hangs below the parameter segment, so a concrete path needs the flow's id.
  static const InRoute route(&routeFlowGet(), "sort");
  return route;
}
const InRoute& routeFlowExports() {
  static const InRoute route(&routeFlowGet(), "exports");
  return route;
}
const InRoute& routeAuth() {
  static const InRoute route(&routeRoot(), "auth");
  return route;
}
const InRoute& routeAuthGet() {
  static const InRoute route(&routeAuth(), "id", true);
  return route;
}
const InRoute& routeExports() {
  static const InRoute route(&routeRoot(), "exports");
  return route;
}
const InRoute& routeImports() {
  static const InRoute route(&routeRoot(), "imports");
  return route;
}
const InRoute& routeDownloads() {
  static const InRoute route(&routeRoot(), "downloads");
  return route;
}
const InRoute& routeSettings() {
  static const InRoute route(&routeRoot(), "settings");
  return route;
}
const InRoute& routeGroupedAreas() {
  static const InRoute route(&routeRoot(), "grouped-areas");
  return route;
}
const InRoute& routeInfo() {
  static const InRoute route(&routeRoot(), "info");
  return route;
}
const InRoute& routeTest() {
  static const InRoute route(&routeRoot(), "test");
  return route;
}
const InRoute& routeAppInfo() {
  static const InRoute route(&routeRoot(), "app-info");
  return route;
}

}  // namespace zorv
