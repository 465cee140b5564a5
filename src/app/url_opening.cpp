/*
 * Decides which addresses may go to the desktop and hands them to the URL-opener plugin. Both the
 * link field and openUrl rely on isOpenableUrl, so the accepted schemes are set in one place.
 */
#include "app/url_opening.h"

#include <glib.h>

#include "documents/delta_text.h"

namespace zorv {

bool isOpenableUrl(std::string_view url) {
  for (const char c : url) {
    // Without the cast, bytes of non-ASCII text could be negative and count as control characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
      return false;
  }
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri)
    return false;
  gchar* scheme = g_ascii_strdown(g_uri_get_scheme(uri), -1);
  const std::string_view kind = scheme;
  const char* host = g_uri_get_host(uri);
  bool openable = false;
  if (kind == "http" || kind == "https")
    openable = host && *host;
  else if (kind == "mailto")
    openable = *g_uri_get_path(uri) != '\0';
  g_free(scheme);
  g_uri_unref(uri);
  return openable;
}

std::optional<std::string> linkFromInput(std::string_view text) {
  const std::string_view link = trimWhiteSpace(text);
  if (link.empty() || isOpenableUrl(link))
    return std::string(link);
  if (link.find("://") != std::string_view::npos)
    return std::nullopt;
  // A host name needs a dot ("example.org"): "javascript:x" must not become a web address.
  std::string web = "https://" + std::string(link);
  GUri* uri = g_uri_parse(web.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr)
    return std::nullopt;
  const char* host = g_uri_get_host(uri);
  const bool domain = host != nullptr &&
                      std::string_view(host).find('.') != std::string_view::npos &&
                      g_uri_get_userinfo(uri) == nullptr;
  g_uri_unref(uri);
  if (!domain || !isOpenableUrl(web))
    return std::nullopt;
  return web;
}

Task<bool> openUrl(PluginRegistry& plugins, std::string url) {
  if (!isOpenableUrl(url) || !plugins.hasMethodHandler(kUrlOpenerChannel))
    co_return false;
  Json arguments = {{"url", std::move(url)}};
  auto answer = plugins.invoke(std::string(kUrlOpenerChannel), "open", std::move(arguments));
  const Json opened = co_await std::move(answer);
  // An answer that is not a boolean counts as refused; an exception from the plugin reaches the
  // caller.
  co_return opened.is_boolean() && opened.get<bool>();
}

}  // namespace zorv
