/*
 * Extracts parameter names from an incoming link with GLib's URI parser and logs them without
 * their values. Names are filtered only when logged; the extraction returns them as decoded.
 */
#include "app/link_listener.h"

#include <glib.h>

#include "runtime/logger.h"

namespace zorv {

std::vector<std::string> linkParameterNames(std::string_view link) {
  std::vector<std::string> names;
  // g_uri_parse reads a C string and would stop at an embedded zero byte, so such a text is
  // refused whole.
  if (link.find('\0') != std::string_view::npos)
    return names;
  const std::string text(link);
  // Keeping the query encoded lets the iterator split at "&" before decoding, so an escaped "%26"
  // stays inside its name.
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  if (uri == nullptr)
    return names;
  const char* query = g_uri_get_query(uri);
  if (query != nullptr && *query != '\0') {
    GUriParamsIter iter;
    g_uri_params_iter_init(&iter, query, -1, "&", G_URI_PARAMS_WWW_FORM);
    char* name = nullptr;
    char* value = nullptr;
    GError* error = nullptr;
    // Each pair arrives as newly allocated strings, freed here. A malformed pair ends the loop,
    // and the names read before it are kept.
    while (g_uri_params_iter_next(&iter, &name, &value, &error)) {
      names.emplace_back(name);
      g_free(name);
      g_free(value);
    }
    g_clear_error(&error);
  }
  g_uri_unref(uri);
  return names;
}

namespace {
// Names come from outside: anything but a short plain name is not written to the log as is.
bool isPlainName(const std::string& name) {
  if (name.empty() || name.size() > 64)
    return false;
  for (const char c : name) {
    if (!g_ascii_isalnum(c) && c != '_' && c != '-')
      return false;
  }
  return true;
}
}  // namespace

void uriLinkListener(std::string_view link) {
  const auto names = linkParameterNames(link);
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty())
      joined += ", ";
    joined += isPlainName(name) ? name : "?";
  }
  logInfo("uriLinkListener: link with parameters " + (joined.empty() ? "(none)" : joined));
}

}  // namespace zorv
