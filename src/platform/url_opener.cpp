#include "platform/url_opener.h"

#include <gio/gio.h>

#include "app/url_opening.h"
#include "runtime/logger.h"

namespace zorv {

bool openUrlInDefaultApp(const std::string& url) {
  if (!isOpenableUrl(url))
    return false;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    // The address itself stays out of the log: it comes from a document.
    logWarning(std::string("The desktop could not open a link (") +
               g_quark_to_string(error->domain) + " " + std::to_string(error->code) + ")");
    g_error_free(error);
    return false;
  }
  return true;
}

}  // namespace zorv
