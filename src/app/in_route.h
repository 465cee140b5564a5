#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// Path parameter name to value, e.g. {"id": "abc"}.
using RouteParams = std::map<std::string, std::string, std::less<>>;

// One segment of a route path; a chain of them up to the root gives the full path.
class InRoute {
 public:
  InRoute(const InRoute* parent, std::string segment, bool isParam = false);

  const InRoute* parent() const { return parent_; }
  const std::string& segment() const { return segment_; }
  bool isParam() const { return isParam_; }

  // A parameter segment without a value in `params` gives ":name", the form used as a pattern.
  std::string base(const RouteParams& params = {}) const;
  // Never contains "//"; the query (without "?") is appended untouched.
  std::string path(const RouteParams& params = {},
                   std::optional<std::string_view> query = std::nullopt) const;
  // Parameter names from the root down to this route.
  std::vector<std::string> params() const;

 private:
  const InRoute* parent_;
  std::string segment_;
  bool isParam_;
};

const InRoute& routeRoot();
const InRoute& routeDropHelper();
const InRoute& routeDrops();
const InRoute& routeDropGet();
const InRoute& routeFlows();
const InRoute& routeFlowGet();
const InRoute& routeFlowSort();
const InRoute& routeFlowExports();
const InRoute& routeAuth();
const InRoute& routeAuthGet();
const InRoute& routeExports();
const InRoute& routeImports();
const InRoute& routeDownloads();
const InRoute& routeSettings();
const InRoute& routeGroupedAreas();
const InRoute& routeInfo();
const InRoute& routeTest();
const InRoute& routeAppInfo();

}  // namespace zorv
