/*
 * Decides with GLib's URI parser which addresses may be contacted and what part of them may be
 * logged. serviceUrlProblem wants a host first, then accepts https, and sends the host of an http
 * address through isLoopbackHost.
 */
#include "sync/service_url.h"

#include <gio/gio.h>

#include <memory>

namespace zorv {
namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

// The copy supplies the terminating null a string_view lacks. The result is null for relative or
// malformed text.
UriPtr parseUri(std::string_view url) {
  const std::string text(url);
  return UriPtr(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "::1" || host == "[::1]")
    return true;
  // Only a full dotted quad counts; "127.evil.com" is a name, not an address.
  const std::string text(host);
  GInetAddress* address = g_inet_address_new_from_string(text.c_str());
  if (address == nullptr)
    return false;
  const bool loopback = g_inet_address_get_is_loopback(address);
  g_object_unref(address);
  return loopback;
}

std::optional<std::string> serviceUrlProblem(std::string_view url) {
  const UriPtr uri = parseUri(url);
  if (!uri)
    return "not an absolute URL";
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  if (host == nullptr || *host == '\0')
    return "the URL has no host";
  if (g_ascii_strcasecmp(scheme, "https") == 0)
    return std::nullopt;
  if (g_ascii_strcasecmp(scheme, "http") == 0) {
    if (isLoopbackHost(host))
      return std::nullopt;
    return "plain http:// is allowed only for loopback hosts; use https://";
  }
  return "only https:// (or http:// to a loopback host) is allowed";
}

std::string urlForLog(std::string_view url) {
  const UriPtr uri = parseUri(url);
  if (!uri || g_uri_get_host(uri.get()) == nullptr)
    return "(not a URL)";
  std::string text = std::string(g_uri_get_scheme(uri.get())) + "://" + g_uri_get_host(uri.get());
  // GLib gives -1 when the URL names no port, and then none is printed.
  if (g_uri_get_port(uri.get()) > 0)
    text += ":" + std::to_string(g_uri_get_port(uri.get()));
  return text;
}

}  // namespace zorv
