#include "ui/navigate/router.h"

#include <glibmm/main.h>

#include "runtime/logger.h"
#include "ui/frame/max_width_container.h"

namespace zorv {

Router::Router() : currentExtra_(nullptr) {
  set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  set_hexpand(true);
  set_vexpand(true);
}

void Router::addRoute(const InRoute& route, PageBuilder builder) {
  builders_[&route] = std::move(builder);
}

void Router::go(const std::string& location, Json extra) {
  const auto match = matchRoute(location);
  if (!match || builders_.find(match->route) == builders_.end()) {
    logWarning("router: no page for the requested location");
    return;
  }
  currentLocation_ = location;
  currentExtra_ = std::move(extra);
  buildPages(true);
}

void Router::rebuild() {
  buildPages(false);
}

void Router::buildPages(bool keepBelow) {
  const auto match = matchRoute(currentLocation_);
  if (!match)
    return;
  struct Planned {
    const PageBuilder* builder;
    RouteContext context;
    std::string location;
  };
  std::vector<Planned> plan;
  for (const InRoute* route : pageRoutes(*match->route)) {
    const auto builder = builders_.find(route);
    if (builder == builders_.end())
      continue;
    const bool top = route == match->route;
    RouteContext context;
    context.match.route = route;
    for (const auto& name : route->params()) {
      const auto value = match->pathParams.find(name);
      if (value != match->pathParams.end())
        context.match.pathParams[name] = value->second;
    }
    // Query parameters and the extra value belong to the requested page only.
    if (top) {
      context.match.queryParams = match->queryParams;
      context.extra = currentExtra_;
    }
    std::string location = top ? currentLocation_ : route->path(context.match.pathParams);
    plan.push_back({&builder->second, std::move(context), std::move(location)});
  }
  // Pages below the requested one that already stand at their place are kept: opening a drop
  // must not build the list beneath it again. The requested page is always built anew.
  std::size_t kept = 0;
  if (keepBelow) {
    while (kept + 1 < plan.size() && kept < pages_.size() &&
           pages_[kept].location == plan[kept].location)
      ++kept;
  }
  std::vector<Page> gone(pages_.begin() + static_cast<std::ptrdiff_t>(kept), pages_.end());
  pages_.resize(kept);
  for (const Page& page : gone)
    retire(page.widget);
  for (std::size_t i = kept; i < plan.size(); ++i) {
    const auto page = (*plan[i].builder)(plan[i].context);
    if (!page || page->main == nullptr)
      continue;
    auto* frame = Gtk::make_managed<MaxWidthContainer>(page->main, page->side);
    frame->show_all();
    add(*frame);
    pages_.push_back({plan[i].location, frame});
  }
  showTop();
}

void Router::pop() {
  if (!canPop())
    return;
  Page top = pages_.back();
  pages_.pop_back();
  currentLocation_ = pages_.back().location;
  currentExtra_ = nullptr;
  showTop();
  retire(top.widget);
}

std::string Router::location() const {
  return currentLocation_;
}

std::vector<std::string> Router::stackLocations() const {
  std::vector<std::string> locations;
  for (const auto& page : pages_)
    locations.push_back(page.location);
  return locations;
}

void Router::retire(Gtk::Widget* page) {
  // Navigation usually starts in a handler of a widget on the page being dropped, so the page
  // is hidden now and destroyed once that handler has returned.
  page->hide();
  retired_.push_back(page);
  if (retired_.size() == 1)
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &Router::removeRetired));
}

void Router::removeRetired() {
  auto retired = std::move(retired_);
  retired_.clear();
  // A managed widget is not deleted by taking it out of its container; destroying it is.
  for (Gtk::Widget* page : retired)
    gtk_widget_destroy(GTK_WIDGET(page->gobj()));
}

void Router::showTop() {
  if (!pages_.empty())
    set_visible_child(*pages_.back().widget);
  changed_.emit();
}

}  // namespace zorv
