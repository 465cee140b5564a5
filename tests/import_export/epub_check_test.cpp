/*
 * Builds complete books with buildEpub, writes each one to a temporary file and hands it to
 * epubcheck in a Java process, whose exit status and printed text decide the test. The cases come
 * from books(), which runs while the parameterised suite is being registered, so the shared Delta
 * vectors are read before the first test body starts. Launch failures travel the same way as
 * findings: as a failed result whose text ends up in the assertion message.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "documents/base64.h"
#include "import_export/epub_build.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

// Every book the writer makes must pass epubcheck with no error and no warning. epubcheck is a
// set-up dependency: when it is missing these tests fail.
namespace zorv {
namespace {

// The output is the tool's own text or, when the process could not be started, the reason; passed
// stays false in that case.
struct CheckResult {
  bool passed = false;
  std::string output;
};

CheckResult epubcheck(const std::string& bytes) {
  // Must stay in scope until the process has ended, because the book lies inside it.
  const testing::TempDir dir;
  const std::string path = (dir / "книга.epub").string();
  testing::writeFileBytes(path, bytes);
  // A short-lived run: the quick compiler tier and the serial collector start it faster.
  std::vector<std::string> arguments{ZORV_JAVA, "-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC",
                                     "-jar",    ZORV_EPUBCHECK_JAR,        path};
  // These pointers borrow the strings' buffers, so the arguments must not change or go away before
  // the spawn call returns. GLib finds the end of the list by the null pointer.
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  CheckResult result;
  // Waits for the process to end. A false return means it could not be launched, and only then is
  // the error set; a non-zero exit of epubcheck still returns true and is judged below.
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                    &err, &status, &error)) {
    result.output = std::string("cannot run epubcheck: ") + error->message;
    g_error_free(error);
    return result;
  }
  // GLib hands over both buffers, so they are copied before being freed. The null checks matter
  // because a std::string cannot be built from a null pointer.
  result.output = std::string(out ? out : "") + (err ? err : "");
  g_free(out);
  g_free(err);
  // Both conditions are needed: warnings alone need not make the exit status non-zero, so the
  // closing message must be there too.
  result.passed = g_spawn_check_wait_status(status, nullptr) &&
                  result.output.find("No errors or warnings detected") != std::string::npos;
  return result;
}

std::vector<Json> parseOps(const char* json) {
  return Json::parse(json).get<std::vector<Json>>();
}

DropDoc textDrop(std::string title, std::vector<Json> body) {
  DropDoc drop;
  drop.title = std::move(title);
  drop.body = std::move(body);
  return drop;
}

// 1x1 transparent PNG.
constexpr const char* kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg"
    "==";

// Every operation of the shared Delta vectors in one chapter, with an embedded image and links
// that lead nowhere inside a book.
std::vector<Json> everyFormat() {
  // The file holds an array of cases, each with an "ops" array; they are joined in file order into
  // one long body.
  std::ifstream file(std::string(ZORV_TESTDATA_DIR) + "/delta_to_html.json");
  std::vector<Json> ops;
  for (const Json& c : Json::parse(file)) {
    for (const Json& op : c["ops"])
      ops.push_back(op);
  }
  ops.push_back({{"insert", {{"image", std::string("data:image/png;base64,") + kPngBase64}}}});
  for (const char* link : {"notes/other.html", "#top", "/root", "//host/x", "file:///etc"})
    ops.push_back({{"insert", link}, {"attributes", {{"link", link}}}});
  // Ends the last line, which holds the image and the links; Delta text closes a line with a
  // newline.
  ops.push_back({{"insert", "\n"}});
  return ops;
}

struct Book {
  // Becomes the test's suffix, so it must be unique and made of letters, digits or underscores.
  std::string name;
  std::vector<std::string> authors;
  std::vector<DropDoc> drops;
  std::optional<std::string> title;
  EpubOptions options{};
};

DropDoc listDrop() {
  DropDoc list;
  list.title = "Покупки & <дела>";
  list.type = DropType::list;
  list.body = Json::parse(R"json([
      {"check": true, "title": true, "description": true, "label": true, "date": true,
       "count": true, "link": true},
      {"title": "Tom & \"Jerry\"", "check": true, "count": 3, "label": "<b>",
       "date": "2025-01-02", "link": "https://example.com/?a=1&b=2", "description": "one\ntwo's"},
      {"title": "молоко", "check": false, "link": "javascript:alert(1)"}])json")
                  .get<std::vector<Json>>();
  return list;
}

std::vector<Book> books() {
  // Used twice in one book below, so that equal titles and bodies must still give distinct ids and
  // file names.
  const DropDoc same = textDrop("Twice", parseOps(R"([{"insert": "Same text\n"}])"));
  return {
      {"CoverAndNavigationInSpine",
       {"Автор", "Tom & Jerry <co>"},
       {textDrop("First", parseOps(R"([{"insert": "Hello\n"}])"))},
       "Книга 📚 <1/2>",
       {.description = "Описание & more",
        .identifier = "urn:isbn:9780000000000",
        .language = "ru",
        .cssContent = "body { font-family: serif; }",
        .coverImage = std::string("data:image/png;base64,") + kPngBase64,
        .navigationTitle = "  Оглавление  ",
        .navigationInSpine = true}},
      {"CyrillicAndEmojiTitles",
       {},
       {textDrop("Глава 1 — начало 🚀", parseOps(R"([{"insert": "Текст 👍🏽\n"}])")),
        textDrop("🇺🇦 👨‍👩‍👧", parseOps(R"([{"insert": "x\n"}])"))},
       "Сборник 🌊"},
      {"EveryDeltaFormat", {"A"}, {textDrop("Formats", everyFormat())}, "Formats"},
      {"ListDrop", {"A"}, {listDrop()}, "List"},
      {"TwoEqualDrops", {"A"}, {same, same}, "Equal"},
      // Blank titles and settings, control characters: what a careless flow may hold.
      {"BlankTitlesAndSettings",
       {"", "  "},
       {textDrop("", parseOps(R"([{"insert": "\u0001bell\u0007\n"}])")), textDrop(" \t", {}),
        textDrop("ok\u000b", parseOps(R"([{"insert": "x\n"}])"))},
       "  ",
       {.description = "", .identifier = " ", .language = "not a language", .navigationTitle = ""}},
  };
}

// GoogleTest finds this by argument lookup and prints the short name instead of the raw bytes of
// the parameter.
void PrintTo(const Book& book, std::ostream* out) {
  *out << book.name;
}

class EpubCheckTest : public ::testing::TestWithParam<Book> {};

TEST_P(EpubCheckTest, PassesWithoutErrorsOrWarnings) {
  const Book& book = GetParam();
  const CheckResult result =
      epubcheck(buildEpub(book.authors, book.drops, book.title, book.options));
  EXPECT_TRUE(result.passed) << result.output;
}

// One test per book, so that ctest checks them in parallel.
INSTANTIATE_TEST_SUITE_P(Books, EpubCheckTest, ::testing::ValuesIn(books()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zorv
