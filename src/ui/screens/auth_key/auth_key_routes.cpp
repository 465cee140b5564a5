/*
 * Turns the "id" of a matched route into a key screen, or into no page when the id is missing or
 * empty.
 */
#include "ui/screens/auth_key/auth_key_routes.h"

#include <glibmm/main.h>

#include "runtime/logger.h"
#include "ui/navigate/app_messenger.h"
#include "ui/screens/auth_key/auth_disk_secret_screen.h"

namespace zorv {

std::optional<RoutePage> buildAuthEditRoute(const RouteContext& context) {
  const auto id = context.match.pathParams.find("id");
  if (id == context.match.pathParams.end() || id->second.empty()) {
    // Deferred to the idle loop, so the message is pushed after this builder has returned.
    Glib::signal_idle().connect_once([] { AppMessenger::push("Empty id"); });
    return std::nullopt;
  }
  logDebug(">>> router:auth-edit #" + id->second);
  return RoutePage{.main = Gtk::make_managed<AuthDiskSecretScreen>(id->second)};
}

}  // namespace zorv
