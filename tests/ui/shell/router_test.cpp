/*
 * Drives the shell's router in a live window and checks three things: the stack of locations, what
 * the page builders were given, and which pages were built again. The fixture registers a
 * recording builder for every route but one, whose builder shows nothing. Tests navigate through
 * Navigate or the router itself, then compare builds_ with the stack. Builds are recorded in the
 * order they happen, from the bottom page up, so positions in builds_ can be relied on.
 */
#include <gtkmm/label.h>

#include <string>
#include <vector>

#include "app/in_route.h"
#include "ui/frame/max_width_container.h"
#include "ui/navigate/navigate.h"
#include "ui/support/gui_fixture.h"

namespace zorv::testing {
namespace {

// Every route gets a page that records what its builder was given.
class RouterTest : public GuiTest {
 protected:
  RouterTest() {
    for (const InRoute* route : registeredRoutes()) {
      // Routes are compared by address, so this one is skipped here and gets its empty builder
      // below.
      if (route == &routeAuthGet())
        continue;
      shell_->router().addRoute(*route, [this, route](const RouteContext& context) {
        // The record holds copies, since the context is only lent to the builder for the call.
        Built built{route->path(), context.match.pathParams, context.match.queryParams,
                    context.extra};
        builds_.push_back(built);
        // The label shows the route's pattern, not the location, so topText() tells which route is
        // on top: "/flows/:id" for "/flows/f1".
        return RoutePage{.main = Gtk::make_managed<Gtk::Label>(route->path())};
      });
    }
    // A route that shows nothing keeps its page out of the stack.
    shell_->router().addRoute(routeAuthGet(),
                              [](const RouteContext&) { return std::optional<RoutePage>(); });
    // The root page is built with the recording builder and its record then dropped, so each test
    // counts only the builds it causes itself.
    shell_->router().go("/");
    builds_.clear();
  }

  struct Built {
    std::string pattern;
    RouteParams path;
    RouteParams query;
    Json extra;
  };

  std::vector<std::string> stack() { return shell_->router().stackLocations(); }
  // The router wraps a page's main widget in a MaxWidthContainer, so the label is one level down.
  // The result is empty when no such container is visible.
  std::string topText() {
    auto* frame = dynamic_cast<MaxWidthContainer*>(shell_->router().get_visible_child());
    return frame ? std::string(dynamic_cast<Gtk::Label*>(frame->mainWidget())->get_text()) : "";
  }

  std::vector<Built> builds_;
};

TEST_F(RouterTest, GoingToALocationRebuildsItsPageStack) {
  Navigate navigate(shell_->router());
  // One call yields four pages, as each leading part of the path that matches a route gets its
  // own.
  navigate.toFlowSort("f1");
  EXPECT_EQ(stack(), (std::vector<std::string>{"/", "/flows", "/flows/f1", "/flows/f1/sort"}));
  EXPECT_EQ(topText(), "/flows/:id/sort");
  // The root page stood already.
  ASSERT_EQ(builds_.size(), 3u);
  // Entry 0 is "/flows", 1 is "/flows/:id" and 2 the sort page.
  EXPECT_EQ(builds_[1].path.at("id"), "f1");
  EXPECT_EQ(builds_[2].extra, (Json{{"customBack", false}}));
  // The extra value belongs to the requested page only.
  EXPECT_TRUE(builds_[1].extra.is_null());

  navigate.back();
  EXPECT_EQ(shell_->router().location(), "/flows/f1");
  EXPECT_EQ(topText(), "/flows/:id");
  navigate.toRoot();
  EXPECT_EQ(stack(), std::vector<std::string>{"/"});
  EXPECT_FALSE(shell_->router().canPop());
  // Going back on the root page changes nothing; the stack never becomes empty here.
  navigate.back();
  EXPECT_EQ(stack(), std::vector<std::string>{"/"});
}

TEST_F(RouterTest, PagesBelowTheRequestedOneAreBuiltOnlyWhenNotInPlace) {
  Router& router = shell_->router();
  // Returns the patterns built since the last call and clears the record, so each expectation
  // below covers just the navigation before it.
  const auto patterns = [this] {
    std::vector<std::string> built;
    for (const Built& entry : builds_)
      built.push_back(entry.pattern);
    builds_.clear();
    return built;
  };
  // No page is built for "/drops", so the drop page lies directly on the root.
  router.go("/drops/d1");
  EXPECT_EQ(patterns(), std::vector<std::string>{"/drops/:id"});
  // The root stays in place; the drop page gives way to the three flow pages.
  router.go("/flows/f1/sort");
  EXPECT_EQ(patterns(), (std::vector<std::string>{"/flows", "/flows/:id", "/flows/:id/sort"}));
  // "/flows" is shared by both locations and is kept. "/flows/:id" matches both too, but with f2
  // in place of f1, and it is the requested page, so it is built anew.
  router.go("/flows/f2");
  EXPECT_EQ(patterns(), std::vector<std::string>{"/flows/:id"});
  EXPECT_EQ(stack(), (std::vector<std::string>{"/", "/flows", "/flows/f2"}));
  // The requested page is always new; a rebuild makes every page new.
  router.go("/flows/f2");
  EXPECT_EQ(patterns(), std::vector<std::string>{"/flows/:id"});
  router.rebuild();
  EXPECT_EQ(patterns(), (std::vector<std::string>{"/", "/flows", "/flows/:id"}));
  router.go("/");
  EXPECT_EQ(patterns(), std::vector<std::string>{"/"});
  EXPECT_EQ(stack(), std::vector<std::string>{"/"});
}

TEST_F(RouterTest, NavigationBuildsPathsWithParameters) {
  struct Case {
    std::function<void(Navigate&)> go;
    std::string location;
  };
  // The cases run in turn on one router, so each starts from the stack the previous one left.
  const std::vector<Case> cases{
      {[](Navigate& n) { n.toDropNew(DropType::list); }, "/drops/new?type=list"},
      {[](Navigate& n) { n.toDropEdit("0abC-x9"); }, "/drops/0abC-x9"},
      {[](Navigate& n) { n.toDropHelper(); }, "/drop-helper"},
      {[](Navigate& n) { n.toFlowNew(); }, "/flows/new"},
      {[](Navigate& n) { n.toFlowList(); }, "/flows"},
      {[](Navigate& n) { n.toAuth(); }, "/auth"},
      {[](Navigate& n) { n.toExports(); }, "/exports"},
      {[](Navigate& n) { n.toImports(); }, "/imports"},
      {[](Navigate& n) { n.toDownloads(); }, "/downloads"},
      {[](Navigate& n) { n.toSettings(); }, "/settings"},
      {[](Navigate& n) { n.toGroupedAreas(); }, "/grouped-areas"},
      {[](Navigate& n) { n.toInfo(); }, "/info"},
      {[](Navigate& n) { n.toAppInfo(); }, "/app-info"},
  };
  Navigate navigate(shell_->router());
  for (const auto& c : cases) {
    c.go(navigate);
    EXPECT_EQ(shell_->router().location(), c.location);
    // A doubled slash would show that a path was joined with an empty segment or a repeated
    // separator. The pages below the requested one are checked as well.
    for (const auto& location : stack())
      EXPECT_EQ(location.find("//"), std::string::npos) << location;
  }
  navigate.toDropNew(DropType::list);
  EXPECT_EQ(builds_.back().query.at("type"), "list");
  // The location on the stack keeps its query, while the builder gets it taken apart.
  EXPECT_EQ(stack(), (std::vector<std::string>{"/", "/drops/new?type=list"}));
}

TEST_F(RouterTest, UnknownLocationsAndEmptyPagesLeaveTheStack) {
  Navigate navigate(shell_->router());
  navigate.toSettings();
  // Neither location matches a route, the second because of its leading double slash, so the
  // settings page stays on top.
  shell_->router().go("/nowhere");
  shell_->router().go("//evil.example/x");
  EXPECT_EQ(stack(), (std::vector<std::string>{"/", "/settings"}));
  // A route whose builder shows nothing adds no page.
  navigate.toAuthEdit("x");
  // The pages below are still built, so "/auth" replaces the settings page and becomes the top
  // one.
  EXPECT_EQ(stack(), (std::vector<std::string>{"/", "/auth"}));
}

TEST_F(RouterTest, PoppedPagesAreDestroyedAfterTheirHandlerReturns) {
  Navigate navigate(shell_->router());
  navigate.toInfo();
  auto* frame = shell_->router().get_visible_child();
  bool destroyed = false;
  // The callback runs when the C++ widget object is destroyed. It writes through a pointer to a
  // local, so the widget has to go before the test ends, which the pumpEvents() below brings
  // about.
  frame->add_destroy_notify_callback(&destroyed, [](void* flag) {
    *static_cast<bool*>(flag) = true;
    return static_cast<void*>(nullptr);
  });
  navigate.back();
  // back() takes the page off the stack at once but leaves its destruction to the loop. A button
  // inside the page can therefore call back() and still return through live objects.
  EXPECT_FALSE(destroyed);
  pumpEvents();
  EXPECT_TRUE(destroyed);
}

TEST_F(RouterTest, AltLeftGoesBack) {
  Navigate(shell_->router()).toSettings();
  // The event goes straight to the shell's handler, which returns true for a key it has used. The
  // key value and the Alt modifier are enough here, without the window or hardware code that
  // pressKey() fills in.
  GdkEventKey event{};
  event.type = GDK_KEY_PRESS;
  event.keyval = GDK_KEY_Left;
  event.state = GDK_MOD1_MASK;
  EXPECT_TRUE(shell_->handleKey(&event));
  EXPECT_EQ(shell_->router().location(), "/");
}

}  // namespace
}  // namespace zorv::testing
