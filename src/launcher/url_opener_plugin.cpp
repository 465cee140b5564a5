/*
 * Serves the URL-opener channel with a single coroutine. It accepts only "open" with a text "url"
 * and throws ChannelError for anything else, so the desktop never sees a malformed request.
 */
#include "launcher/url_opener_plugin.h"

#include <string>
#include <utility>

#include "platform/url_opener.h"

namespace zorv {
namespace {

Task<Json> answer(std::string method, Json arguments) {
  if (method != "open")
    throw ChannelError("URL opener: unknown method \"" + method + "\"");
  if (!arguments.is_object() || !arguments.contains("url") || !arguments["url"].is_string())
    throw ChannelError("URL opener: the argument \"url\" must be a text");
  co_return openUrlInDefaultApp(arguments["url"].get<std::string>());
}

}  // namespace

void registerUrlOpenerPlugin(PluginRegistry& plugins) {
  plugins.setMethodHandler(kUrlOpenerChannel, answer);
}

}  // namespace zorv
