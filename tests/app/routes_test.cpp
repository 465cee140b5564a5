/*
 * Table-driven checks of the route constants, of the way back from a location string to a route
 * with its parameters, and of the text sizes chosen by window width. A route adds one segment to
 * its parent, so a full pattern is the chain read from the root down. The path tests turn a route
 * and values into a string; the match tests turn a string into a route and two parameter maps.
 * Matched routes are compared by address, so the route functions must return the same object on
 * each call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common_text_sizes.h"
#include "app/in_route.h"
#include "app/route_match.h"

namespace zorv {
namespace {

TEST(InRouteTest, EveryConstantHasItsFullPattern) {
  struct Case {
    const InRoute& route;
    const char* pattern;
  };
  const std::vector<Case> cases{
      {routeRoot(), "/"},
      {routeDropHelper(), "/drop-helper"},
      {routeDrops(), "/drops"},
      {routeDropGet(), "/drops/:id"},
      {routeFlows(), "/flows"},
      {routeFlowGet(), "/flows/:id"},
      {routeFlowSort(), "/flows/:id/sort"},
      {routeFlowExports(), "/flows/:id/exports"},
      {routeAuth(), "/auth"},
      {routeAuthGet(), "/auth/:id"},
      {routeExports(), "/exports"},
      {routeImports(), "/imports"},
      {routeDownloads(), "/downloads"},
      {routeSettings(), "/settings"},
      {routeGroupedAreas(), "/grouped-areas"},
      {routeInfo(), "/info"},
      {routeTest(), "/test"},
      {routeAppInfo(), "/app-info"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.route.path(), c.pattern);
}

TEST(InRouteTest, PathFillsParamsAndAppendsQuery) {
  struct Case {
    const InRoute& route;
    RouteParams params;
    // nullopt adds nothing, while an empty query still adds its question mark: the root with ""
    // gives "/?".
    std::optional<std::string_view> query;
    const char* expected;
  };
  // Repeated slashes are collapsed in the path part only: the id "//a///b/" in /flows/:id gives
  // /flows/a/b/, yet the query "token=a//b" stays as written.
  const std::vector<Case> cases{
      {routeDropGet(), {{"id", "new"}}, "type=list", "/drops/new?type=list"},
      {routeFlowSort(), {{"id", "abc"}}, std::nullopt, "/flows/abc/sort"},
      // Unrelated names leave the pattern form in place.
      {routeFlowSort(), {{"other", "x"}}, std::nullopt, "/flows/:id/sort"},
      {routeRoot(), {}, "", "/?"},
      {routeAuth(), {}, "token=a//b", "/auth?token=a//b"},
      // Empty or slash-carrying values never leave "//" behind.
      {routeAuthGet(), {{"id", ""}}, std::nullopt, "/auth/"},
      {routeFlowSort(), {{"id", ""}}, std::nullopt, "/flows/sort"},
      {routeFlowGet(), {{"id", "//a///b/"}}, std::nullopt, "/flows/a/b/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.route.path(c.params, c.query), c.expected) << c.expected;
}

TEST(InRouteTest, BaseAndParamsOrder) {
  EXPECT_EQ(routeRoot().base(), "/");
  EXPECT_EQ(routeFlowGet().base(), ":id");
  EXPECT_EQ(routeFlowGet().base({{"id", "7"}}), "7");
  // The id belongs to the parent segment, so passing it leaves this route's own segment unchanged.
  EXPECT_EQ(routeFlowSort().base({{"id", "7"}}), "sort");

  // The third argument makes the segment a parameter. Parents are passed by address and declared
  // first, so they outlive the routes built on them.
  const InRoute area(&routeRoot(), "area", true);
  const InRoute doc(&area, "docs");
  const InRoute docId(&doc, "docId", true);
  // Names are listed from the root down, and the fixed segment "docs" adds none.
  EXPECT_EQ(docId.params(), (std::vector<std::string>{"area", "docId"}));
  EXPECT_EQ(docId.path({{"area", "a"}, {"docId", "d"}}), "/a/docs/d");
  EXPECT_EQ(routeFlowExports().params(), std::vector<std::string>{"id"});
  EXPECT_TRUE(routeSettings().params().empty());
}

TEST(RouteMatchTest, MatchesRegisteredPatterns) {
  struct Case {
    const char* location;
    const InRoute& route;
    RouteParams pathParams;
    RouteParams queryParams;
  };
  // In a query %2B becomes a plus, while %20 and a bare plus both become a space, so "a%2Bb%20c+d"
  // reads "a+b c d". A repeated name keeps its last value. One trailing slash is ignored, and a
  // fragment is dropped.
  const std::vector<Case> cases{
      {"/", routeRoot(), {}, {}},
      {"/drops/new?type=list", routeDropGet(), {{"id", "new"}}, {{"type", "list"}}},
      {"/drops/new", routeDropGet(), {{"id", "new"}}, {}},
      {"/flows/abc/sort?x=1", routeFlowSort(), {{"id", "abc"}}, {{"x", "1"}}},
      {"/flows/", routeFlows(), {}, {}},
      {"/flows/abc/", routeFlowGet(), {{"id", "abc"}}, {}},
      {"/auth?token=a%2Bb%20c+d&empty=&x=1&x=2",
       routeAuth(),
       {},
       {{"token", "a+b c d"}, {"empty", ""}, {"x", "2"}}},
      {"/auth/caf%C3%A9#frag", routeAuthGet(), {{"id", "café"}}, {}},
      {"/grouped-areas?", routeGroupedAreas(), {}, {}},
  };
  for (const auto& c : cases) {
    auto match = matchRoute(c.location);
    // Has to stop the test on failure, because the checks below dereference the match.
    ASSERT_TRUE(match) << c.location;
    EXPECT_EQ(match->route, &c.route) << c.location;
    EXPECT_EQ(match->pathParams, c.pathParams) << c.location;
    EXPECT_EQ(match->queryParams, c.queryParams) << c.location;
  }
}

TEST(RouteMatchTest, UnknownOrMalformedLocationsMatchNothing) {
  // A bad escape, an escaped slash in the path or a zero byte rejects the whole location, even
  // when it stands in the query. The explicit length 9 keeps the embedded zero byte; without it
  // the string would end at "/flows", the path of a real route.
  const std::vector<std::string> locations{
      "",
      "flows",
      "/unknown",
      "/flows/abc/exports",  // a constant without a screen
      "/flows/abc/sort/extra",
      "/flows//sort",
      "//flows",
      "/flows//",
      "https://example.com/flows",
      "zorv:/flows",
      "/flows/a%2Fb",
      "/flows/%zz",
      "/flows/%00",
      "/auth?token=%zz",
      "/auth?token=%00",
      std::string("/flows\0/x", 9),
      "/FLOWS",
  };
  for (const auto& location : locations)
    EXPECT_FALSE(matchRoute(location)) << location;
}

TEST(RoutesTextSizesTest, BandEdges) {
  struct Case {
    double width;
    double size, iconSize, spacing;
  };
  // Each lower edge belongs to its own band, and widths are not rounded first: 399.5 still gives
  // size 15, and 400 gives 16.
  const std::vector<Case> cases{
      {0, 15, 21, 4},     {399, 15, 21, 4},   {399.5, 15, 21, 4}, {400, 16, 22, 8},
      {479, 16, 22, 8},   {480, 18, 24, 10},  {767, 18, 24, 10},  {768, 20, 26, 10},
      {1023, 20, 26, 10}, {1024, 22, 28, 12}, {5000, 22, 28, 12},
  };
  for (const auto& c : cases) {
    auto sizes = commonTextSizes(c.width);
    EXPECT_EQ(sizes.size, c.size) << c.width;
    EXPECT_EQ(sizes.iconSize, c.iconSize) << c.width;
    EXPECT_EQ(sizes.spacing, c.spacing) << c.width;
  }
  // The ratio multiplies the text size of the band: 22 * 1.5 = 33, and below 15 * 0.9 = 13.5,
  // which is not rounded.
  EXPECT_EQ(commonTextSizes(1024).byRatio(1.5), 33);
  EXPECT_EQ(commonTextSizes(300).byRatio(0.9), 13.5);
}

}  // namespace
}  // namespace zorv
