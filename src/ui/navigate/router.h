#pragma once

#include <gtkmm/stack.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/route_match.h"
#include "documents/json.h"

namespace zorv {

// What a route builds: its page, and for the drop edit route the side panel of the two-panel
// layout. The widgets are handed over to the router (managed).
struct RoutePage {
  Gtk::Widget* main = nullptr;
  Gtk::Widget* side = nullptr;
};

// What a page builder gets: the matched route with its parameters and the navigation's extra
// value (null when none was given).
struct RouteContext {
  RouteMatch match{};
  Json extra{};
};

// The page stack. Going to a location builds the stack for it: the pages of the location's
// ancestors lie below its own page (those already in place stay); popping returns to the page
// below.
class Router : public Gtk::Stack {
 public:
  // Returns none for a route that shows nothing (its page stays out of the stack).
  using PageBuilder = std::function<std::optional<RoutePage>(const RouteContext&)>;

  Router();

  void addRoute(const InRoute& route, PageBuilder builder);
  // Replaces the page stack by the one of `location`, keeping the pages below it that are in
  // place already; the page of `location` itself is built anew. A location that matches no
  // registered route is logged and ignored.
  void go(const std::string& location, Json extra = nullptr);
  // Builds the pages of the current location again (language or theme changed).
  void rebuild();
  bool canPop() const { return pages_.size() > 1; }
  void pop();

  // The location of the top page.
  std::string location() const;
  // Locations from the bottom of the stack to the top.
  std::vector<std::string> stackLocations() const;
  // Fires after every change of the page stack.
  sigc::signal<void()>& signalChanged() { return changed_; }

 private:
  struct Page {
    std::string location;
    Gtk::Widget* widget = nullptr;
  };
  // Builds the pages of the current location; with `keepBelow` the ones under the top that
  // stand at their place already are kept.
  void buildPages(bool keepBelow);
  void showTop();
  void retire(Gtk::Widget* page);
  void removeRetired();

  std::map<const InRoute*, PageBuilder> builders_;
  std::vector<Page> pages_;
  std::vector<Gtk::Widget*> retired_;
  std::string currentLocation_ = "/";
  Json currentExtra_;
  sigc::signal<void()> changed_;
};

}  // namespace zorv
