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
  rebuild();
}

void Router::rebuild() {
  const auto match = matchRoute(currentLocation_);
  if (!match)
    return;
  clearPages();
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
    std::string location = route->path(context.match.pathParams);
    if (top)
      location = currentLocation_;
    const auto page = builder->second(context);
    if (!page || page->main == nullptr)
      continue;
    auto* frame = Gtk::make_managed<MaxWidthContainer>(page->main, page->side);
    frame->show_all();
    add(*frame);
    pages_.push_back({location, frame});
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

void Router::clearPages() {
  auto old = std::move(pages_);
  pages_.clear();
  for (auto& page : old)
    retire(page.widget);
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
