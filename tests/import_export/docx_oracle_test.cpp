/*
 * Builds five .docx files and lets two independent readers judge them. The suite set-up writes the
 * files into one temporary directory, and both tests share that directory and the list of names.
 * The first test has soffice convert the files beside the sources and searches the resulting text,
 * then looks for a PDF signature. The second hands the same paths to a Python script and checks
 * the JSON it prints, keyed by path. Expected values in both tests follow from the Delta bodies
 * below, so a change to a body has to be carried into them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "docx_test_support.h"
#include "import_export/docx_build.h"
#include "import_export/docx_writer.h"
#include "support/temp_dir.h"

// The written documents checked by outside readers: LibreOffice converts each to text and PDF,
// python-docx reads paragraphs, runs, numbering and tables back.
namespace zorv {
namespace {

using testing::deltaOps;
using testing::testDrop;

// Output and exit status of a shell command.
std::pair<std::string, int> run(const std::string& command) {
  // The pipe carries standard output alone; a command that wants its errors captured has to add
  // 2>&1 itself.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {"", -1};
  // Appending by the byte count keeps short reads and zero bytes intact. The loop ends when fread
  // returns 0.
  std::string output;
  char buffer[4096];
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, read);
  // pclose waits for the command and gives a wait status, not the plain exit code, so callers
  // compare it with 0 and nothing else. A pipe that could not be opened gives -1, which fails the
  // same comparison.
  return {output, ::pclose(pipe)};
}

// Keeps spaces and shell characters in a path from being interpreted. Precondition: the path holds
// no single quote, as one would end the quoting.
std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// A file that cannot be opened reads as an empty string, so a conversion that wrote nothing shows
// up as a failed search and not as an exception.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// One drop with every Delta format the editor writes.
constexpr const char* kRichBody = R"j([
    {"insert": "Inner heading"}, {"insert": "\n", "attributes": {"header": 3}},
    {"insert": "Bold", "attributes": {"bold": true}}, {"insert": " "},
    {"insert": "Italic", "attributes": {"italic": true}}, {"insert": " "},
    {"insert": "Under", "attributes": {"underline": true}}, {"insert": " "},
    {"insert": "Struck", "attributes": {"strike": true}}, {"insert": " "},
    {"insert": "Red", "attributes": {"color": "#cc0000", "size": "large"}}, {"insert": " "},
    {"insert": "Link", "attributes": {"link": "https://example.org/?a=1&b=2"}},
    {"insert": "\n", "attributes": {"align": "justify"}},
    {"insert": "Centred"}, {"insert": "\n", "attributes": {"align": "center"}},
    {"insert": "Item with "}, {"insert": "bold", "attributes": {"bold": true}},
    {"insert": " word"}, {"insert": "\n", "attributes": {"list": "bullet"}},
    {"insert": "Nested item"}, {"insert": "\n", "attributes": {"list": "bullet", "indent": 1}},
    {"insert": "First step"}, {"insert": "\n", "attributes": {"list": "ordered"}},
    {"insert": "Second step"}, {"insert": "\n", "attributes": {"list": "ordered"}},
    {"insert": "Done task"}, {"insert": "\n", "attributes": {"list": "checked"}},
    {"insert": "Quoted"}, {"insert": "\n", "attributes": {"blockquote": true}},
    {"insert": "let x = 1;"}, {"insert": "\n", "attributes": {"code-block": true}},
    {"insert": {"image": "data:image/png;base64,AAAA"}},
    {"insert": "Tab\there, emoji 🙂, Ёлка\n"}])j";

// The first object says which fields are shown and gives no row of its own: the table read back
// starts with "Book". "Second" leaves out several fields to cover entries with gaps.
constexpr const char* kListBody = R"([
    {"check": true, "title": true, "count": true, "label": true, "date": true,
     "description": true, "link": true},
    {"check": true, "title": "Book", "count": 2, "label": "novel", "date": "2025-03-01",
     "description": "line one\nline two", "link": "https://example.org/book"},
    {"check": false, "title": "Second", "label": "essay"}])";

class DocxOracleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Comes first, because the writing loop and path() dereference dir_.
    dir_ = std::make_unique<testing::TempDir>();
    // The third drop has a control character in its title and, as JSON escapes, U+0001, U+000B and
    // U+FFFF in its body. The text conversion is expected to show that body as "abc".
    const std::vector<DropDoc> drops = {
        testDrop("Rich drop", kRichBody), testDrop("Reading list", kListBody, DropType::list),
        testDrop("Control\x01 drop", "[{\"insert\": \"a\\u0001b\\u000bc\\uffff\\n\"}]")};
    const std::map<std::string, std::string> files = {
        {"flow.docx", buildFlowDocx({"Анна", "Bob"}, "Книга 📚", drops, true)},
        {"untitled.docx", buildFlowDocx({}, "No titles", drops, false)},
        {"list.docx", buildDropDocx(drops[1])},
        {"plain.docx", buildDocx({}, deltaOps(R"([{"insert": "Only text\n"}])"), "Plain")},
        {"nofont.docx", [] {
           DocxWriter writer(std::nullopt);
           writer.addBlocks(parseDeltaBlocks(deltaOps(R"([{"insert": "No font here\n"}])")));
           return writer.finish("No font", "");
         }()}};
    for (const auto& [name, bytes] : files) {
      // The temporary stream is destroyed at the end of the statement, so the file is flushed and
      // closed before another process opens it.
      std::ofstream(*dir_ / name, std::ios::binary) << bytes;
      names_.push_back(name);
    }
  }
  // path() must not be called after this, since it dereferences dir_.
  static void TearDownTestSuite() { dir_.reset(); }

  static std::filesystem::path path(const std::string& name) { return *dir_ / name; }

  // soffice converts every document in one run; false when it fails or is missing.
  static bool convertAll(const std::string& filter) {
    if (!std::filesystem::exists(ZORV_SOFFICE)) {
      // ADD_FAILURE records the failure and carries on, which a function returning bool needs; the
      // fatal ASSERT macros work only in void functions.
      ADD_FAILURE() << "soffice not found; scripts/setup-deps.sh installs LibreOffice";
      return false;
    }
    // A private profile, so that parallel runs do not share LibreOffice's lock.
    std::string profile = (std::filesystem::temp_directory_path() / "zorv-lo-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so from here on profile holds the real
    // directory name.
    if (::mkdtemp(profile.data()) == nullptr)
      return false;
    // A hung conversion is ended after 300 seconds and then gives a non-zero status. The filter is
    // quoted because "Text (encoded)" contains a space and parentheses.
    std::string command = "timeout 300 " + std::string(ZORV_SOFFICE) +
                          " --headless --norestore -env:UserInstallation=file://" + profile +
                          " --convert-to '" + filter + "' --outdir " + quoted(dir_->path());
    for (const std::string& name : names_)
      command += " " + quoted(path(name));
    const auto [output, status] = run(command + " 2>&1");
    // Removed before the status is checked, so a failed conversion leaves no profile behind.
    std::filesystem::remove_all(profile);
    EXPECT_EQ(status, 0) << output;
    return status == 0;
  }

  static inline std::unique_ptr<testing::TempDir> dir_;
  static inline std::vector<std::string> names_;
};

TEST_F(DocxOracleTest, LibreOfficeConvertsEveryDocumentToTextAndPdf) {
  ASSERT_TRUE(convertAll("txt:Text (encoded):UTF8"));
  // Each string may occur anywhere in the converted text; neither order nor extra text is checked.
  // The numbers in "1. First step" come from the list numbering, not from the drop's text.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"flow.docx",
       {"Книга 📚",
        "Анна, Bob",
        "Rich drop",
        "Inner heading",
        "Bold Italic Under Struck Red Link",
        "Centred",
        "Item with bold word",
        "Nested item",
        "1. First step",
        "2. Second step",
        "☒ Done task",
        "Quoted",
        "let x = 1;",
        "Tab\there, emoji 🙂, Ёлка",
        "Reading list",
        "Book",
        "line one",
        "line two",
        "Second",
        "essay",
        "2025-03-01",
        "abc"}},
      {"untitled.docx", {"No titles", "Item with bold word", "Book", "abc"}},
      {"list.docx", {"Reading list", "☒", "Book", "novel", "☐", "Second"}},
      {"plain.docx", {"Plain", "Only text"}},
      {"nofont.docx", {"No font here"}}};
  for (const auto& [name, texts] : expected) {
    // The converted file keeps the stem: flow.docx becomes flow.txt in the same directory.
    const std::string text = readFile(path(std::filesystem::path(name).stem().string() + ".txt"));
    for (const std::string& part : texts)
      EXPECT_NE(text.find(part), std::string::npos) << name << " lacks \"" << part << "\":\n"
                                                    << text;
  }

  ASSERT_TRUE(convertAll("pdf"));
  for (const std::string& name : names_) {
    const std::string pdf = readFile(path(std::filesystem::path(name).stem().string() + ".pdf"));
    EXPECT_TRUE(pdf.starts_with("%PDF-")) << name;
  }
}

TEST_F(DocxOracleTest, PythonDocxReadsHeadingsRunsListsAndTables) {
  std::string command = "/usr/bin/python3 " + std::string(ZORV_DOCX_READBACK);
  for (const std::string& name : names_)
    command += " " + quoted(path(name));
  // Standard error is not merged here, unlike in convertAll, so a warning from Python cannot end
  // up inside the JSON.
  const auto [output, status] = run(command);
  ASSERT_EQ(status, 0) << output;
  const Json all = Json::parse(output);
  const Json& flow = all.at(path("flow.docx").string());

  // Finds the first paragraph whose whole text matches. On a miss it records a failure and returns
  // a static empty object, as a reference needs something that outlives the call; callers then
  // read it through value() with a default.
  const auto paragraph = [&](const Json& document, const std::string& text) -> const Json& {
    for (const Json& p : document.at("paragraphs")) {
      if (p.at("text") == text)
        return p;
    }
    ADD_FAILURE() << "no paragraph \"" << text << "\"";
    static const Json none = Json::object();
    return none;
  };
  const struct {
    const char* text;
    const char* styleId;
    const char* styleName;
  } headings[] = {{"Книга 📚", "Heading2", "Heading 2"},
                  {"Анна, Bob", "Heading3", "Heading 3"},
                  {"Rich drop", "Heading2", "Heading 2"},
                  {"Inner heading", "Heading3", "Heading 3"}};
  for (const auto& h : headings) {
    const Json& p = paragraph(flow, h.text);
    EXPECT_EQ(p.value("styleId", ""), h.styleId) << h.text;
    EXPECT_EQ(p.value("styleName", ""), h.styleName) << h.text;
  }
  EXPECT_EQ(paragraph(all.at(path("plain.docx").string()), "Plain").value("styleId", ""),
            "Heading2");
  for (const Json& p : all.at(path("plain.docx").string()).at("paragraphs"))
    EXPECT_NE(p.at("styleId"), "Heading3") << "no authors, no author heading";

  const Json& formatted = paragraph(flow, "Bold Italic Under Struck Red Link");
  EXPECT_EQ(formatted.value("alignment", ""), "JUSTIFY (3)");
  EXPECT_EQ(formatted.value("links", 0), 1);
  // Keyed by run text, so the single-space runs overwrite one another; the checks below use the
  // word runs.
  std::map<std::string, Json> runs;
  for (const Json& r : formatted.value("runs", Json::array()))
    runs[r.at("text")] = r;
  EXPECT_TRUE(runs["Bold"].value("bold", false));
  EXPECT_TRUE(runs["Italic"].value("italic", false));
  EXPECT_TRUE(runs["Under"].value("underline", false));
  EXPECT_TRUE(runs["Struck"].value("strike", false));
  // The default is the opposite of the expected value, so a missing key fails the check instead of
  // passing it.
  EXPECT_FALSE(runs["Struck"].value("bold", true));
  EXPECT_EQ(runs["Red"].value("color", ""), "CC0000");
  EXPECT_EQ(paragraph(flow, "Centred").value("alignment", ""), "CENTER (1)");

  const struct {
    const char* text;
    int level;
  } items[] = {
      {"Item with bold word", 0}, {"Nested item", 1}, {"First step", 0}, {"Second step", 0}};
  for (const auto& item : items) {
    const Json& p = paragraph(flow, item.text);
    EXPECT_TRUE(p.value("numbered", false)) << item.text;
    EXPECT_EQ(p.value("level", -1), item.level) << item.text;
  }
  const Json& item = paragraph(flow, "Item with bold word");
  // "Item with ", "bold" and " word" make three runs; the assertion also guards the index below.
  ASSERT_EQ(item.value("runs", Json::array()).size(), 3u);
  EXPECT_TRUE(item.at("runs")[1].value("bold", false));
  // A checked item is ordinary text with a mark in front, outside Word's numbering.
  EXPECT_FALSE(paragraph(flow, "☒ Done task").value("numbered", true));

  // The table has three columns: the title spans two of them and the description all three, hence
  // the repeated strings.
  const Json& table = flow.at("tables").at(0);
  // python-docx repeats a cell for each column it spans.
  EXPECT_EQ(table.at(0), Json({"☒", "Book", "Book"}));
  EXPECT_EQ(table.at(1), Json({"2", "novel", "2025-03-01"}));
  EXPECT_EQ(table.at(2), Json({"line one\nline two", "line one\nline two", "line one\nline two"}));
  EXPECT_EQ(all.at(path("list.docx").string()).at("tables").size(), 1u);
  EXPECT_EQ(all.at(path("untitled.docx").string()).at("tables").size(), 1u);

  EXPECT_EQ(flow.at("title"), "Книга 📚");
  EXPECT_EQ(flow.at("fontOk"), true);
  // Null, not false, is what the script reports for the document built without a font.
  EXPECT_TRUE(all.at(path("nofont.docx").string()).at("fontOk").is_null());
}

}  // namespace
}  // namespace zorv
