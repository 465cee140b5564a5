// The fakes answer as the real services do (status codes, error bodies, trimmed fields), so
// client tests against them mean something.
#include <gtest/gtest.h>

#include <string>

#include "documents/json.h"
#include "fake_disk/fake_google_drive.h"
#include "fake_disk/fake_yandex_disk.h"
#include "runtime/main_loop.h"
#include "sync/http_client.h"

namespace zorv {
namespace {

// One request and the answer it must get. An empty expected text means that the body must be empty
// as well.
struct Exchange {
  const char* method;
  std::string path;  // below the fake's base address
  int status;
  std::string expected;  // a JSON text the answer must equal, or "a.b=text": a member's text
};

// Sends real HTTP requests to a fake through the same HttpClient class for every test, so status,
// headers and body are compared after a full round trip.
class FakeDiskTest : public ::testing::Test {
 protected:
  HttpResponse send(const std::string& method, const std::string& url,
                    const std::string& authorization, const std::string& body = "") {
    HttpRequest request;
    request.method = method;
    request.url = url;
    // An empty authorization leaves the header out entirely, which is how the avatar and token
    // renewal requests are made.
    if (!authorization.empty())
      request.headers = {{"Authorization", authorization}};
    request.body = body;
    request.contentType = body.empty() ? "" : "application/json";
    return blockOn(client_.send(std::move(request)));
  }
  // Compares the status first and then the body, in one of the forms that Exchange allows.
  void check(const std::string& base, const std::string& authorization, const Exchange& e) {
    SCOPED_TRACE(std::string(e.method) + " " + e.path);
    const HttpResponse response = send(e.method, base + e.path, authorization);
    EXPECT_EQ(response.status, e.status);
    const std::string& expected = e.expected;
    if (expected.empty()) {
      EXPECT_EQ(response.body, "");
      return;
    }
    // Parsing without exceptions turns a body that isn't JSON into a discarded value, so the
    // comparison below fails with the body shown instead of ending the test with an exception.
    const Json answer = Json::parse(response.body, nullptr, false);
    const auto equals = expected.find('=');
    // The brace is tested before the equals sign, because a JSON text may contain one too.
    if (expected.front() == '{') {
      EXPECT_EQ(answer, Json::parse(expected));
    } else if (equals != std::string::npos) {
      Json at = answer;
      std::string path = expected.substr(0, equals);
      // Descends one object for each dot. For "error.code=400" the path is "error.code": the loop
      // steps into "error", erases six characters and leaves "code" for the lookup below. A
      // missing member gives null rather than an error.
      for (std::size_t dot; (dot = path.find('.')) != std::string::npos; path.erase(0, dot + 1))
        at = at.is_object() ? at.value(path.substr(0, dot), Json()) : Json();
      const Json value = at.is_object() ? at.value(path, Json()) : Json();
      // Strings are compared without their quotes and other values by their JSON text, so the
      // number 400 matches "400".
      EXPECT_EQ(value.is_string() ? value.get<std::string>() : value.dump(),
                expected.substr(equals + 1))
          << response.body;
    }
  }

  HttpClient client_;
};

// The rows share one fake and run in order, so each depends on what the earlier ones created or
// deleted.
TEST_F(FakeDiskTest, YandexAnswersLikeTheRestInterface) {
  fakes::FakeYandexDisk fake("tok");
  fake.putFile("-drops/a1", "{}");
  // The first PUT creates "-flows", which is why the same request then gets 409. Likewise a1 must
  // exist for the listing total of 1 and for the refused upload, and its second DELETE finds
  // nothing. A folder below a missing parent is a conflict, while reading a missing one is 404.
  const Exchange exchanges[] = {
      {"PUT", "/v1/disk/resources?path=app:/-flows", 201, "method=GET"},
      {"PUT", "/v1/disk/resources?path=app:/-flows", 409,
       "error=DiskPathPointsToExistentDirectoryError"},
      {"PUT", "/v1/disk/resources?path=app:/-none/x", 409, "error=DiskPathDoesntExistsError"},
      {"GET", "/v1/disk/resources?path=app:/-none", 404, "error=DiskNotFoundError"},
      {"GET", "/v1/disk/resources?path=app:/-flows&fields=type", 200, R"({"type":"dir"})"},
      {"GET", "/v1/disk/resources?path=app:/-drops/a1&fields=name,path", 200,
       R"({"name":"a1","path":"disk:/Applications/Zorvapp/-drops/a1"})"},
      {"GET", "/v1/disk/resources?path=app:/-drops&fields=_embedded.limit,_embedded.total", 200,
       R"({"_embedded":{"limit":20,"total":1}})"},
      {"GET", "/v1/disk/resources/upload?path=app:/-drops/a1", 409,
       "error=DiskResourceAlreadyExistsError"},
      {"GET", "/v1/disk/resources/upload?path=app:/-drops/a2&overwrite=true", 200, "method=PUT"},
      {"GET", "/info?format=json", 200, "login=ivan"},
      {"DELETE", "/v1/disk/resources?path=app:/-drops/a1", 204, ""},
      {"DELETE", "/v1/disk/resources?path=app:/-drops/a1", 404, "error=DiskNotFoundError"},
  };
  for (const Exchange& e : exchanges)
    check(fake.baseUrl(), "OAuth tok", e);

  // Puts a file into "-flows", because deleting a folder with content is answered with 202 and a
  // link to follow, not with the 204 that the single file got.
  fake.putFile("-flows/f1", "{}");
  check(fake.baseUrl(), "OAuth tok",
        {"DELETE", "/v1/disk/resources?path=app:/-flows", 202, "method=GET"});
  check(fake.baseUrl(), "OAuth other",
        {"GET", "/v1/disk/resources?path=app:/", 401, "error=UnauthorizedError"});
  check(fake.baseUrl(), "OAuth other", {"GET", "/info", 401, "error=UnauthorizedError"});
  // The avatar is served without authorization, even for an id that isn't the user's own.
  const HttpResponse avatar = send("GET", fake.baseUrl() + "/get-yapic/1/kt9Gx/islands-50", "");
  EXPECT_EQ(avatar.status, 200);
  EXPECT_EQ(avatar.contentType, "image/png");
}

TEST_F(FakeDiskTest, DriveAnswersLikeTheV3Interface) {
  fakes::FakeGoogleDrive fake("tok", "ref");
  // The returned id is needed later, because Drive addresses a file by id and not by its name.
  const std::string first = fake.putFile("-drops", "a", "x");
  fake.putFile("-drops", "b", "y");
  // The query decodes to: name = 'a'. The quotes matter, since the row that leaves them out
  // expects 400.
  const std::string files = "/drive/v3/files?spaces=appDataFolder&q=name%20%3D%20%27a%27";
  // Without spaces=appDataFolder the list is empty although both files exist, so a client that
  // forgets the parameter finds nothing. A row without fields gets the short default set, and
  // md5Checksum appears when it is asked for. A page size of 2 leaves more to read and yields a
  // page token. The DELETE comes last because earlier rows still look for that file.
  const Exchange exchanges[] = {
      {"GET", "/drive/v3/files?q=trashed%20%3D%20false", 200, R"({"kind":"drive#fileList",
       "incompleteSearch":false,"files":[]})"},
      {"GET", files, 200,
       (R"({"kind":"drive#fileList","incompleteSearch":false,"files":[{"kind":"drive#file","id":")" +
        first + R"(","name":"a","mimeType":"application/json"}]})")},
      {"GET", files + "&fields=files(name,md5Checksum)", 200,
       R"({"files":[{"name":"a","md5Checksum":"9dd4e461268c8034f5c8564e155c67a6"}]})"},
      {"GET", "/drive/v3/files?spaces=appDataFolder&q=name%20%3D%20a", 400, "error.code=400"},
      {"GET", "/drive/v3/files?spaces=appDataFolder&pageSize=2&fields=nextPageToken", 200,
       "nextPageToken=~!!~page-2"},
      {"GET", "/drive/v3/files/nope", 404, "error.message=File not found: nope."},
      {"GET", "/oauth2/v2/userinfo?fields=email,picture", 200, "email=ivan@example.com"},
      {"DELETE", "/drive/v3/files/" + first, 204, ""},
  };
  for (const Exchange& e : exchanges)
    check(fake.baseUrl(), "Bearer tok", e);
  check(fake.baseUrl(), "Bearer old",
        {"GET", "/drive/v3/files", 401, "error.status=UNAUTHENTICATED"});

  // Renewal is authorized by the refresh token in the body, not by a header, and an unknown one is
  // answered with 400 rather than 401.
  const HttpResponse refused =
      send("POST", fake.baseUrl() + "/api/refresh", "", R"({"refresh_token":"stolen"})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(Json::parse(refused.body)["error"], "invalid_grant");
  const HttpResponse renewed =
      send("POST", fake.baseUrl() + "/api/refresh", "", R"({"refresh_token":"ref"})");
  EXPECT_EQ(renewed.status, 200);
  // The fake's token is read after the renewal, so the answer is compared with the token valid
  // from now on.
  EXPECT_EQ(Json::parse(renewed.body)["access_token"], fake.accessToken());
}

}  // namespace
}  // namespace zorv
