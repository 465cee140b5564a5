/*
 * Checks the small value types and text builders that the cloud clients rest on, without any
 * network. Addresses are tested first: which ones may be used, how they are shortened for the log
 * and how the environment replaces them. Then come the escaping of URL parameters and Drive
 * queries, the mapping between folder names and types, and the JSON form of disk records. Most
 * checks compare exact text, so a change in key order or escaping shows up here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "documents/json.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"
#include "support/scoped_env.h"
#include "sync/drive_query.h"
#include "sync/service_addresses.h"
#include "sync/service_url.h"
#include "sync/url_query.h"
#include "sync/zorv_dir.h"
#include "sync/zorv_disk_doc.h"
#include "sync/zorvdisk_info_item.h"

namespace zorv {
namespace {

// Plain http is accepted just for loopback, and the host must be parsed as a whole, not matched by
// prefix.
TEST(ServiceUrlTest, HttpsEverywhereAndPlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://cloud-api.yandex.net", true},
      {"https://example.com:8443/drive/v3", true},
      {"http://127.0.0.1:8080", true},
      {"http://127.10.20.30", true},
      {"http://localhost:1234/x", true},
      {"http://[::1]:9000", true},
      {"HTTP://127.0.0.1", true},
      {"http://example.com", false},
      {"http://10.0.0.1", false},
      {"http://128.0.0.1", false},
      {"http://127.evil.com", false},
      {"http://localhost.evil.com", false},
      {"http://[::2]", false},
      {"ftp://127.0.0.1", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"cloud-api.yandex.net", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!serviceUrlProblem(c.url).has_value(), c.allowed) << c.url;
}

// Signed download links carry their access rights in path and query, so the log gets the scheme,
// host and port alone.
TEST(ServiceUrlTest, LoggedAddressesKeepNeitherPathNorQuery) {
  EXPECT_EQ(urlForLog("https://downloader.disk.yandex.ru/disk/SIGNED?hash=x#f"),
            "https://downloader.disk.yandex.ru");
  EXPECT_EQ(urlForLog("http://127.0.0.1:8080/upload-target/1"), "http://127.0.0.1:8080");
  EXPECT_EQ(urlForLog("no url at all"), "(not a URL)");
}

TEST(ServiceAddressesTest, DefaultsArePublicHttpsEndpoints) {
  const ServiceAddresses addresses = ServiceAddresses::defaults();
  EXPECT_NO_THROW(addresses.check());
  EXPECT_EQ(addresses.yandexDiskUrl, "https://cloud-api.yandex.net");
  EXPECT_EQ(addresses.googleDriveUrl, "https://www.googleapis.com/drive/v3");
  EXPECT_EQ(addresses.googleUploadUrl, "https://www.googleapis.com/upload/drive/v3");
}

TEST(ServiceAddressesTest, EnvironmentOverridesAndUnsafeAddressesAreRefused) {
  // The trailing slash is dropped on reading, which keeps paths appended later from starting with
  // two slashes.
  const testing::ScopedEnv disk("ZORVAPP_YANDEX_DISK_URL", "http://127.0.0.1:4567/");
  const testing::ScopedEnv client("ZORVAPP_GOOGLE_CLIENT_ID", "client-42");
  // A null value stands for an unset variable, and the address then falls back to its default.
  const testing::ScopedEnv relay("ZORVAPP_AUTH_RELAY_URL", nullptr);
  ServiceAddresses addresses = ServiceAddresses::fromEnvironment();
  EXPECT_EQ(addresses.yandexDiskUrl, "http://127.0.0.1:4567");
  EXPECT_EQ(addresses.googleClientId, "client-42");
  EXPECT_EQ(addresses.authRelayUrl, ServiceAddresses::defaults().authRelayUrl);

  const testing::ScopedEnv unsafe("ZORVAPP_GOOGLE_TOKEN_URL", "http://oauth2.example.com/token");
  try {
    ServiceAddresses::fromEnvironment();
    FAIL() << "an http address to a remote host was accepted";
  } catch (const ServiceAddressError& e) {
    // The error names the variable, so the user can tell which setting was refused.
    EXPECT_NE(std::string(e.what()).find("ZORVAPP_GOOGLE_TOKEN_URL"), std::string::npos);
  }
  // An address changed in code after loading gets the same check once check() is called.
  addresses.googleApiUrl = "http://www.googleapis.com";
  EXPECT_THROW(addresses.check(), ServiceAddressError);
}

// Reserved characters in a value are encoded: "&" becomes %26 and "=" becomes %3D, so "a&b=c d"
// stays one value. When the base already has a query, the next parameter is joined with "&"
// instead of "?". In "../ф" the slash is encoded, so the text can't climb out of its path step.
TEST(UrlQueryTest, ValuesCannotAddParametersOrPathSteps) {
  EXPECT_EQ(withQuery("https://h/p", {{"path", "app:/-drops/a&b=c d"}, {"limit", "100"}}),
            "https://h/p?path=app%3A%2F-drops%2Fa%26b%3Dc%20d&limit=100");
  EXPECT_EQ(withQuery("https://h/p?x=1", {{"q", "'id' in parents"}}),
            "https://h/p?x=1&q=%27id%27%20in%20parents");
  EXPECT_EQ(escapeUrlPart("../ф"), "..%2F%D1%84");
}

TEST(ZorvDirTest, NamesTypesAndLookupByType) {
  EXPECT_EQ(zorvDirName(ZorvDir::drops), "-drops");
  EXPECT_EQ(zorvDirName(ZorvDir::deleted), "-deleted");
  EXPECT_EQ(zorvDirType(ZorvDir::apps), "app");
  // Types are matched in any letter case, but the folder name "-drops" is not itself a type.
  EXPECT_EQ(zorvDirFromType("Drop"), ZorvDir::drops);
  EXPECT_EQ(zorvDirFromType("FLOW"), ZorvDir::flows);
  EXPECT_EQ(zorvDirFromType("deleted"), ZorvDir::deleted);
  EXPECT_EQ(zorvDirFromType("note"), std::nullopt);
  EXPECT_EQ(zorvDirFromType("-drops"), std::nullopt);
}

// The deletedAt key is written even when it is null, while an unset key is left out altogether.
// Once set, it comes sixth and last, and reading the JSON back gives an equal record.
TEST(ZorvDiskDocTest, WritesFiveKeysInOrderAndKeyOnlyWhenSet) {
  ZorvDiskDoc doc{.id = "a1", .data = "QUJD", .type = "drop", .updatedAt = "2025-03-01 10:20:30Z"};
  EXPECT_EQ(
      doc.toText(),
      R"({"id":"a1","data":"QUJD","type":"drop","updatedAt":"2025-03-01 10:20:30Z","deletedAt":null})");
  doc.key = "k";
  EXPECT_EQ(doc.toJson().size(), 6u);
  EXPECT_EQ(doc.toJson().back(), "k");
  EXPECT_EQ(ZorvDiskDoc::fromJson(doc.toJson()), doc);
}

// Missing text fields become empty strings and a missing deletedAt stays unset, but type has to be
// present as text. A field that is there with the wrong JSON type raises TypeError instead of
// being treated as missing.
TEST(ZorvDiskDocTest, ReadsTolerantlyButNeedsTextType) {
  const ZorvDiskDoc minimal = ZorvDiskDoc::fromJson(Json::parse(R"({"type":"drop"})"));
  EXPECT_EQ(minimal.id, "");
  EXPECT_EQ(minimal.data, "");
  EXPECT_EQ(minimal.updatedAt, "");
  EXPECT_EQ(minimal.deletedAt, std::nullopt);
  for (const char* bad : {R"({})", R"({"type":null})", R"({"type":3})", R"({"type":"drop","id":5})",
                          R"({"type":"drop","deletedAt":true})", R"([1,2])"})
    EXPECT_THROW(ZorvDiskDoc::fromJson(Json::parse(bad)), TypeError) << bad;
}

TEST(ZorvDiskDocTest, DeletionRecordCarriesOnlyIdTypeAndTime) {
  const ZorvDiskDoc record = ZorvDiskDoc::deleted("a1", "flow");
  EXPECT_EQ(record.id, "a1");
  EXPECT_EQ(record.type, "flow");
  EXPECT_EQ(record.data, "");
  EXPECT_EQ(record.updatedAt, "");
  ASSERT_TRUE(record.deletedAt);
  // The deletion time is made at the call, so the test can check its format but not its value.
  EXPECT_TRUE(parseTimestamp(*record.deletedAt).has_value());
  EXPECT_FALSE(record.toJson().contains("key"));
}

TEST(ZorvdiskInfoItemTest, DiagnosticJsonKeepsItsKeyOrder) {
  const ZorvdiskInfoItem item{.id = "a1", .modified = "m", .sha256 = "s", .isFile = false};
  // The output order differs from the order of the initializers above: modified comes last.
  EXPECT_EQ(item.toJson().dump(), R"({"id":"a1","sha256":"s","isFile":false,"modified":"m"})");
}

TEST(DriveQueryTest, QuotesAndBackslashesAreEscaped) {
  // The input holds a single backslash, which comes out doubled, and the apostrophe gains one.
  // Otherwise the apostrophe would end the quoted name and the rest would be read as query syntax.
  EXPECT_EQ(driveQuoted("quinn's paper\\essay"), R"('quinn\'s paper\\essay')");
  EXPECT_EQ(driveFileQuery("it's", "F1"),
            R"(name = 'it\'s' and 'F1' in parents and trashed = false)");
  EXPECT_EQ(driveFolderQuery("-drops"),
            "name = '-drops' and mimeType = 'application/vnd.google-apps.folder' and "
            "trashed = false");
  EXPECT_EQ(driveFolderFilesQuery("F1"), "'F1' in parents and trashed = false");
}

}  // namespace
}  // namespace zorv
