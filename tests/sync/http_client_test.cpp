/*
 * Sends real requests through HttpClient to a fake server on the loopback and checks redirects,
 * refusals, limits and cancellation. The path alone picks the answer in route; the fixture owns
 * one such server and a client with default options. Its get helper blocks on the main loop until
 * the answer is there, while tests that need other limits build a client of their own.
 */
#include "sync/http_client.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <string>

#include "fake_disk/fake_http_server.h"
#include "runtime/main_loop.h"
#include "runtime/scheduler.h"

namespace zorv {
namespace {

using fakes::FakeHttpServer;
using fakes::FakeRequest;
using fakes::FakeResponse;

FakeResponse redirectTo(const std::string& location, int status = 302) {
  return {status, "", "", {{"Location", location}}, false};
}

// Routes of a small server: a redirect chain, a loop, a way out to a remote plain-http host, a
// stalled answer and an echo.
FakeResponse route(const FakeRequest& request) {
  if (request.path == "/hop1")
    return redirectTo("/hop2?x=1", 302);
  // The query is kept apart from the path, so the redirect to "/hop2?x=1" matches here.
  if (request.path == "/hop2")
    return redirectTo("/final", 307);
  if (request.path == "/see-other")
    return redirectTo("/final", 303);
  if (request.path == "/loop")
    return redirectTo("/loop");
  if (request.path == "/away")
    return redirectTo("http://example.com/steal");
  if (request.path == "/huge")
    return {200, std::string(3 * 1024 * 1024, 'x'), "application/json", {}, false};
  if (request.path == "/stall")
    return {0, "", "", {}, true};
  // Five fields joined by four spaces, so an absent header or body still leaves its space: a plain
  // GET of /final gives "GET /final" and three spaces.
  return {201,
          request.method + " " + request.path + " " + request.header("authorization") + " " +
              request.header("content-type") + " " + request.body,
          "text/plain",
          {},
          false};
}

class HttpClientTest : public ::testing::Test {
 protected:
  HttpResponse get(HttpClient& client, const std::string& path, const std::string& method = "GET") {
    HttpRequest request;
    request.method = method;
    request.url = server_.baseUrl() + path;
    // A POST gets a body and a content type, so the echo shows whether both survive a redirect.
    if (method == "POST") {
      request.body = "{}";
      request.contentType = "application/json";
    }
    return blockOn(client.send(std::move(request)));
  }

  // Declared before the client, so it is destroyed after it.
  FakeHttpServer server_{route};
  HttpClient client_;
};

TEST_F(HttpClientTest, SendsHeadersAndBodyAndGivesEveryStatus) {
  HttpRequest request;
  request.method = "PUT";
  request.url = server_.baseUrl() + "/echo";
  request.headers = {{"Authorization", "OAuth t1"}};
  request.body = "{\"a\":1}";
  request.contentType = "application/json";
  const HttpResponse response = blockOn(client_.send(std::move(request)));
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, "PUT /echo OAuth t1 application/json {\"a\":1}");
  EXPECT_EQ(response.contentType, "text/plain");
}

TEST_F(HttpClientTest, FollowsRedirectsKeepingTheMethodUnlessSeeOther) {
  EXPECT_EQ(get(client_, "/hop1").body, "GET /final   ");
  // One request per hop: /hop1, /hop2 and /final, so index 1 below is /hop2 with its query.
  // Checked before the next calls add to the list.
  ASSERT_EQ(server_.requests().size(), 3u);
  EXPECT_EQ(server_.requests()[1].param("x"), "1");
  // The POST passes a 302 and then a 307 with method, body and content type intact; the 303 below
  // turns it into a GET without either.
  EXPECT_EQ(get(client_, "/hop1", "POST").body, "POST /final  application/json {}");
  EXPECT_EQ(get(client_, "/see-other", "POST").body, "GET /final   ");
}

TEST_F(HttpClientTest, RefusesWhatWouldLeaveTheRulesWithAClearError) {
  struct Case {
    std::string url;
    std::string expected;
  };
  const std::string base = server_.baseUrl();
  const Case cases[] = {
      {base + "/loop", "too many redirects"},
      {base + "/away", "loopback"},
      {"http://example.com/x", "loopback"},
      {"not a url", "absolute URL"},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.url = c.url;
    try {
      blockOn(client_.send(std::move(request)));
      ADD_FAILURE() << c.url << " gave an answer";
    } catch (const HttpError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST_F(HttpClientTest, AnOfflineSilentOrFloodingServerEndsInAnErrorNotAHang) {
  std::string closedUrl;
  {
    // Lives just long enough to give an address; the request goes out after it is destroyed.
    FakeHttpServer gone(route);
    closedUrl = gone.baseUrl();
  }
  HttpRequest refused;
  refused.url = closedUrl + "/x";
  EXPECT_THROW(blockOn(client_.send(std::move(refused))), HttpError);

  HttpClient small(HttpClient::Options{.maxBodyBytes = 1024 * 1024});
  HttpRequest huge;
  huge.url = server_.baseUrl() + "/huge";
  EXPECT_THROW(blockOn(small.send(std::move(huge))), HttpError);
  // The same 3 MiB answer passes with the default options, so the refusal above came from the 1
  // MiB limit.
  EXPECT_EQ(get(client_, "/huge").body.size(), 3u * 1024 * 1024);

  HttpClient impatient(HttpClient::Options{.timeout = std::chrono::seconds(1)});
  HttpRequest silent;
  silent.url = server_.baseUrl() + "/stall";
  EXPECT_THROW(blockOn(impatient.send(std::move(silent))), HttpError);
}

TEST_F(HttpClientTest, DroppingAWaitingRequestCancelsItAndNothingResumesLater) {
  bool resumed = false;
  auto waiting = [](HttpClient& client, std::string url, bool& resumed) -> Task<void> {
    HttpRequest request;
    request.url = std::move(url);
    co_await client.send(std::move(request));
    resumed = true;
  };
  {
    Task<void> task = waiting(client_, server_.baseUrl() + "/stall", resumed);
    // Starts the task by hand with a continuation that does nothing, because blockOn would wait
    // for the request to end and it has to be dropped halfway.
    auto awaiter = std::move(task).operator co_await();
    awaiter.await_suspend(std::noop_coroutine());
    // The block ends only after the server has seen the request, so an exchange in flight is
    // dropped.
    currentScheduler().runUntil([this] { return !server_.requests().empty(); });
  }
  // The cancelled exchange completes on the loop; a normal request after it still works.
  EXPECT_EQ(get(client_, "/echo").status, 201);
  EXPECT_FALSE(resumed);
}

}  // namespace
}  // namespace zorv
