/*
 * Builds the account page for its route and, when the query has a non-empty token, starts the link
 * confirmation beside it. The confirmation is spawned, so the page is returned without waiting for
 * it.
 */
#include "ui/screens/auth/auth_routes.h"

#include "runtime/logger.h"
#include "runtime/spawn.h"
#include "ui/screens/auth/auth_link_confirm.h"
#include "ui/screens/auth/auth_screen.h"

namespace zorv {

std::optional<RoutePage> buildAuthRoute(const RouteContext& context) {
  logDebug(">>> router:auth");
  const auto& query = context.match.queryParams;
  const auto token = query.find("token");
  if (token != query.end() && !token->second.empty()) {
    // A type or refresh missing from the query leaves that field of AuthLink at its default.
    AuthLink link;
    link.token = token->second;
    if (const auto type = query.find("type"); type != query.end())
      link.type = type->second;
    if (const auto refresh = query.find("refresh"); refresh != query.end())
      link.refresh = refresh->second;
    spawn(confirmAuthLink(std::move(link)));
  }
  return RoutePage{.main = Gtk::make_managed<AuthScreen>()};
}

}  // namespace zorv
