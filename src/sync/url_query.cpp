/*
 * Escapes text for URLs and appends it as query parameters, for request addresses and form bodies
 * alike.
 */
#include "sync/url_query.h"

#include <glib.h>

namespace zorv {

std::string escapeUrlPart(std::string_view text) {
  const std::string value(text);
  char* escaped = g_uri_escape_string(value.c_str(), nullptr, FALSE);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

std::string withQuery(std::string url, const QueryParams& params) {
  // An address that has a "?" continues with "&": "a?x=1" plus y=2 gives "a?x=1&y=2".
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [name, value] : params) {
    url += separator;
    url += escapeUrlPart(name);
    url += '=';
    url += escapeUrlPart(value);
    separator = '&';
  }
  return url;
}

}  // namespace zorv
