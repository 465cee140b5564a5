/*
 * Picks the application's own links out of arbitrary texts and passes them on as plugin events,
 * one per link and in input order. A text that is not a URI is skipped without an error.
 */
#include "launcher/link_plugin.h"

#include <glib.h>

#include "app/app_config.h"

namespace zorv {

bool isAppLink(std::string_view text) {
  // g_uri_parse needs a terminated string, which a string_view does not promise.
  const std::string link(text);
  GUri* uri = g_uri_parse(link.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr)
    return false;
  // Schemes compare without regard to case; GLib hands them back in lower case.
  const char* scheme = g_uri_get_scheme(uri);
  const bool ours = g_ascii_strcasecmp(scheme, applicationId().c_str()) == 0 ||
                    g_ascii_strcasecmp(scheme, developerApplicationId().c_str()) == 0;
  // The scheme belongs to the GUri, so both comparisons must be done before this release.
  g_uri_unref(uri);
  return ours;
}

std::vector<std::string> appLinks(const std::vector<std::string>& arguments) {
  std::vector<std::string> links;
  for (const std::string& argument : arguments)
    if (isAppLink(argument))
      links.push_back(argument);
  return links;
}

void sendIncomingLinks(PluginRegistry& plugins, const std::vector<std::string>& links) {
  for (const std::string& link : links)
    plugins.sendEvent(kIncomingLinksChannel, Json(link));
}

}  // namespace zorv
