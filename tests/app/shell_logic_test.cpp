/*
 * Checks the application logic that needs no real window: sharing out the width, dialog sizes, the
 * pages stacked under a route, and services reached through named plugin channels. In the channel
 * tests a PluginRegistry sits in the middle: the test installs a handler or listener under a
 * channel name, and the code under test talks to it through the registry. Tasks are run to their
 * result with blockOn, so one step is finished before the next is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/channel_secret_store.h"
#include "app/frame_layout.h"
#include "app/in_route.h"
#include "app/link_listener.h"
#include "app/plugin_channels.h"
#include "app/route_match.h"
#include "app/url_opening.h"
#include "runtime/main_loop.h"
#include "storage/memory_secret_store.h"

namespace zorv {
namespace {

TEST(MaxWidthLayoutTest, SharesTheWindowByTheFrameRules) {
  struct Case {
    double window;
    double maxWidth;
    bool twoPanel;
    bool side;
    // The braces in the table give twoPanels, mainWidth, sideWidth and rowWidth, in that order.
    MaxWidthLayout expected;
  };
  // With two panels the page gets the smaller of maxWidth and the window less 400: 1300 gives 900,
  // while 1599 with a maximum of 1000 gives 1000 and not 1199. The row is the sum of both panels,
  // so it can be narrower than the window.
  const std::vector<Case> cases{
      // Two panels at 1300: the page gets W - 400, the side 400.
      {1300, 1200, true, true, {true, 900, 400, 1300}},
      // Just below the two-panel width only the page is shown.
      {1199, 1200, true, true, {false, 1199, 0, 1199}},
      {1200, 1200, true, true, {true, 800, 400, 1200}},
      // From 1600 the page takes the whole maximum width.
      {1600, 1200, true, true, {true, 1200, 400, 1600}},
      {1900, 1000, true, true, {true, 1000, 400, 1400}},
      {1599, 1000, true, true, {true, 1000, 400, 1400}},
      // Without a side panel, or with two panels off, the page is centred alone.
      {1300, 1200, true, false, {false, 1200, 0, 1200}},
      {1300, 1200, false, true, {false, 1200, 0, 1200}},
      {360, 1200, false, false, {false, 360, 0, 360}},
  };
  for (const auto& c : cases) {
    const auto layout = maxWidthLayout(c.window, c.maxWidth, c.twoPanel, c.side);
    SCOPED_TRACE(c.window);
    EXPECT_EQ(layout.twoPanels, c.expected.twoPanels);
    EXPECT_DOUBLE_EQ(layout.mainWidth, c.expected.mainWidth);
    EXPECT_DOUBLE_EQ(layout.sideWidth, c.expected.sideWidth);
    EXPECT_DOUBLE_EQ(layout.rowWidth, c.expected.rowWidth);
  }
}

TEST(DialogMetricsTest, FollowTheWindowWidth) {
  // The probes sit at 768 and 480 and one below each, where a wrong comparison would show.
  EXPECT_EQ(dialogMetrics(1024).width, 500);
  EXPECT_EQ(dialogMetrics(768).padding, 30);
  EXPECT_EQ(dialogMetrics(768).marginY, 20);
  EXPECT_EQ(dialogMetrics(767).width, 400);
  EXPECT_EQ(dialogMetrics(480).padding, 16);
  EXPECT_EQ(dialogMetrics(479).width, 300);
  EXPECT_EQ(dialogMetrics(479).marginY, 12);
  // Seven tenths of 720 is 504; the comparison allows for rounding, as 0.7 has no exact binary
  // form.
  EXPECT_DOUBLE_EQ(bottomSheetMaxHeight(720), 504);
}

TEST(PageRoutesTest, AncestorsWithPagesLieBelow) {
  // Turns the route pointers into patterns, so that a failure prints readable paths. The order is
  // kept: the root comes first and the requested route last.
  const auto names = [](const InRoute& route) {
    std::vector<std::string> paths;
    for (const InRoute* r : pageRoutes(route))
      paths.push_back(r->path());
    return paths;
  };
  EXPECT_EQ(names(routeRoot()), std::vector<std::string>{"/"});
  // "drops" has no page of its own.
  EXPECT_EQ(names(routeDropGet()), (std::vector<std::string>{"/", "/drops/:id"}));
  EXPECT_EQ(names(routeFlowSort()),
            (std::vector<std::string>{"/", "/flows", "/flows/:id", "/flows/:id/sort"}));
  EXPECT_EQ(names(routeSettings()), (std::vector<std::string>{"/", "/settings"}));
}

TEST(PluginRegistryTest, EventsWaitForTheFirstListenerAndArriveOnce) {
  PluginRegistry plugins;
  // Nobody listens yet, so the registry has to hold this event until the first listen call.
  plugins.sendEvent(kIncomingLinksChannel, "early");
  std::vector<std::string> first;
  std::vector<std::string> second;
  {
    // The returned handle keeps the listener registered. Both handles go out of scope at the
    // closing brace, which ends both registrations.
    auto a = plugins.listen(kIncomingLinksChannel,
                            [&](const Json& e) { first.push_back(e.get<std::string>()); });
    // Comes after "early" was handed to the first listener, so it sees only what is sent from here
    // on.
    auto b = plugins.listen(kIncomingLinksChannel,
                            [&](const Json& e) { second.push_back(e.get<std::string>()); });
    plugins.sendEvent(kIncomingLinksChannel, "late");
  }
  // Nobody listens now: the event is kept for the next listener, not lost.
  plugins.sendEvent(kIncomingLinksChannel, "kept");
  EXPECT_EQ(first, (std::vector<std::string>{"early", "late"}));
  EXPECT_EQ(second, (std::vector<std::string>{"late"}));
  std::vector<std::string> third;
  auto c = plugins.listen(kIncomingLinksChannel,
                          [&](const Json& e) { third.push_back(e.get<std::string>()); });
  // Checked right after listen, with no event loop run in between, so kept events must be
  // delivered within the listen call itself.
  EXPECT_EQ(third, (std::vector<std::string>{"kept"}));
}

TEST(PluginRegistryTest, MethodChannels) {
  PluginRegistry plugins;
  EXPECT_THROW(blockOn(plugins.invoke("none", "m", nullptr)), ChannelError);
  // The parameters are taken by value because a coroutine keeps those in its frame; references
  // could dangle once it is suspended.
  plugins.setMethodHandler("echo", [](std::string method, Json args) -> Task<Json> {
    co_return Json{{"method", method}, {"args", args}};
  });
  // A channel takes one handler: a second registration throws instead of replacing the first, and
  // the call below still gets the echo.
  EXPECT_THROW(plugins.setMethodHandler("echo", {}), std::logic_error);
  const Json answer = blockOn(plugins.invoke("echo", "ping", Json{{"x", 1}}));
  EXPECT_EQ(answer["method"], "ping");
  EXPECT_EQ(answer["args"]["x"], 1);
}

// The secret store over a channel answers like the store behind it.
TEST(ChannelSecretStoreTest, ReadsWritesAndRemovesThroughThePlugin) {
  PluginRegistry plugins;
  ChannelSecretStore unplugged(plugins);
  // The channel has no handler yet, and the store must report that as its own error type.
  EXPECT_THROW(blockOn(unplugged.read("k")), SecretStoreError);

  auto backing = std::make_shared<MemorySecretStore>();
  // Captures live in the lambda object and not in the coroutine frame, so the registered handler
  // must outlive a call in progress.
  plugins.setMethodHandler(
      kSecretStoreChannel, [backing](std::string method, Json args) -> Task<Json> {
        const std::string key = args.at("key").get<std::string>();
        if (method == "read") {
          auto read = backing->read(key);
          const auto value = co_await std::move(read);
          // An absent secret crosses the channel as JSON null, and the store has to turn it back
          // into nullopt, as the first read below expects.
          co_return value ? Json(*value) : Json(nullptr);
        }
        if (method == "write") {
          auto write = backing->write(key, args.at("value").get<std::string>());
          co_await std::move(write);
          co_return nullptr;
        }
        // Whatever is neither a read nor a write is treated as a removal.
        auto remove = backing->remove(key);
        co_await std::move(remove);
        co_return nullptr;
      });
  ChannelSecretStore store(plugins);
  EXPECT_EQ(blockOn(store.read("k")), std::nullopt);
  blockOn(store.write("k", "секрет"));
  EXPECT_EQ(blockOn(store.read("k")), "секрет");
  blockOn(store.remove("k"));
  // Reads behind the channel, which proves that the removal reached the backing store.
  EXPECT_EQ(blockOn(backing->read("k")), std::nullopt);
}

TEST(UrlOpeningTest, OnlyWebAndMailAddressesAreOpened) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"https://example.org/a?b=c", true},
      {"HTTP://example.org", true},
      {"mailto:someone@example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"app.zorvapp.Zorvapp://auth?token=x", false},
      {"https://", false},
      {"mailto:", false},
      {"https://exa mple.org", false},
      {"https://example.org/\n", false},
      {"/usr/bin/xterm", false},
      {"", false},
  };
  for (const auto& [url, openable] : cases)
    EXPECT_EQ(isOpenableUrl(url), openable) << url;

  const std::vector<std::pair<std::string, std::optional<std::string>>> typed{
      {" https://example.org/a ", "https://example.org/a"},
      {"mailto:a@example.org", "mailto:a@example.org"},
      {"example.org", "https://example.org"},
      {"www.example.org/path?q=1#x", "https://www.example.org/path?q=1#x"},
      {"пример.рф", "https://пример.рф"},
      {"", ""},
      {"localhost", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"javascript:void.0", std::nullopt},
      {"user@example.org", std::nullopt},
      {"ftp://example.org", std::nullopt},
      {"exa mple.org", std::nullopt},
  };
  for (const auto& [text, link] : typed)
    EXPECT_EQ(linkFromInput(text), link) << text;

  PluginRegistry plugins;
  std::vector<std::string> opened;
  // Records what reaches the opener, so the last check can tell a URL refused beforehand from one
  // that was passed on.
  plugins.setMethodHandler(kUrlOpenerChannel, [&](std::string, Json args) -> Task<Json> {
    opened.push_back(args.at("url").get<std::string>());
    co_return true;
  });
  EXPECT_TRUE(blockOn(openUrl(plugins, "https://example.org")));
  // Answers false without calling the channel; the list of opened URLs keeps its single entry.
  EXPECT_FALSE(blockOn(openUrl(plugins, "file:///etc/passwd")));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org"});
}

TEST(LinkListenerTest, NamesTheParametersOnly) {
  // Names come out in the order of the link, and the values, such as the token's, must not appear.
  EXPECT_EQ(linkParameterNames("app.zorvapp.Zorvapp://auth?type=yandex&token=secret&refresh=r"),
            (std::vector<std::string>{"type", "token", "refresh"}));
  // A link without a query gives an empty list, and so does text that is no link at all; neither
  // is an error.
  EXPECT_TRUE(linkParameterNames("app.zorvapp.Zorvapp://auth").empty());
  EXPECT_TRUE(linkParameterNames("not a link").empty());
}

}  // namespace
}  // namespace zorv
