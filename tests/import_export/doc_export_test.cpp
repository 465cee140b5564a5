/*
 * Checks the export of single drops and whole flows as text, Markdown, HTML, EPUB and Word files,
 * and the rules that turn a title into a file name. The fixture puts records into stores over a
 * temporary folder, runs each export coroutine to its end with blockOn and then reads the written
 * file back from a fresh downloads folder. The DocumentFileNameTest cases need no stores and call
 * the naming functions directly. Expected contents come partly from literals and partly from the
 * same converters the app uses.
 */
#include "import_export/doc_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "documents/delta_text.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "import_export/delta_to_html.h"
#include "import_export/document_file_name.h"
#include "import_export/zip_archive.h"
#include "runtime/main_loop.h"
#include "structured/index_list_tables.h"
#include "support/doc_stores_fixture.h"
#include "support/downloads_home.h"
#include "support/file_bytes.h"
#include "support/zip_fixture.h"

namespace zorv {
namespace {

using testing::readFileBytes;
using testing::zipEntry;

// Three operations that form one line, with a bold middle part, so that each format has markup to
// show or to leave out.
const std::vector<Json> kRichBody = {Json{{"insert", "Hello "}},
                                     Json{{"insert", "world"}, {"attributes", {{"bold", true}}}},
                                     Json{{"insert", "\n"}}};

// A list with every field shown and a title holding table and HTML markup.
const std::vector<Json> kListBody = {
    Json{{"check", true}, {"title", true}, {"count", true}, {"label", true}},
    Json{{"title", "Milk | <b>2</b>"}, {"check", true}, {"count", 2}, {"label", "shop"}},
    Json{{"title", "Bread"}, {"link", "https://example.org/b?x=1&y=2"}}};

// The drop belongs to no flow yet; membership is a key in its own flows map, which putFlow or the
// test adds.
DropDoc makeDrop(const std::string& id, const std::string& title, std::vector<Json> body,
                 DropType type = DropType::text) {
  DropDoc drop;
  drop.id = id;
  drop.area = "work";
  drop.title = title;
  drop.body = std::move(body);
  drop.type = type;
  drop.createdAt = drop.updatedAt = "2025-01-02 00:00:00.000Z";
  return drop;
}

// The stores over a temporary folder; GLib's downloads folder in a fresh home.
class DocExportTest : public testing::DocStoresFixture {
 protected:
  std::filesystem::path documentsDir() const { return home_ / "Загрузки/ZorvApp/documents"; }
  // A flow with its drops keyed in the given order.
  void putFlow(const std::string& id, const std::string& title, std::vector<DropDoc> drops) {
    FlowDoc flow;
    flow.id = id;
    flow.area = "work";
    flow.title = title;
    flow.createdAt = flow.updatedAt = "2025-01-01 00:00:00.000Z";
    // The flow record holds no list of its drops. Each drop names the flow and carries a time
    // stamp that gives its place, so only the drops are changed below.
    blockOn(flows_->put(id, flow));
    // With three drops the loop stores index 2, then 1, then 0, under keys ending in :02, :01 and
    // :00. The index fills a single digit of the seconds, so the stamps stay well formed for up to
    // ten drops.
    for (std::size_t i = 0; i < drops.size(); ++i) {
      // Stored in reverse, so store order is not flow order.
      DropDoc& drop = drops[drops.size() - 1 - i];
      drop.flows.set(id, "2025-01-03 00:00:0" + std::to_string(drops.size() - 1 - i) + ".000Z");
      putDrop(drop);
    }
  }
  // The result is the path of the saved file, but a failed lookup or format comes back as a
  // message in the same optional, so a value alone does not prove that a file was written.
  std::optional<std::string> exportDrop(const std::string& id, AppMimeTypes kind) {
    return blockOn(exportDropDocument(*drops_, id, kind, {}));
  }
  // The progress callback is moved into the options, and blockOn keeps the call waiting until the
  // export has finished, so callbacks may refer to the caller's locals.
  std::optional<std::string> exportFlow(const std::string& id, AppMimeTypes kind,
                                        bool showTitles = true, ExportProgress progress = {}) {
    return blockOn(exportFlowDocument(*flows_, *drops_, id, kind, showTitles,
                                      {.internal = true, .progress = std::move(progress)}));
  }
  // The saved file's bytes, unzipped when the kind is zipped (one entry named after the file).
  std::string savedText(const std::optional<std::string>& path, AppMimeTypes kind,
                        const std::string& baseName) {
    // The fatal ASSERT macros need a function returning void, so a failed check is recorded here
    // and followed by an explicit return of empty text.
    EXPECT_TRUE(path);
    if (!path)
      return {};
    const std::string bytes = readFileBytes(*path);
    if (!isZip(kind))
      return bytes;
    const auto reader = ZipReader::open(std::string_view(bytes));
    EXPECT_TRUE(reader);
    if (!reader || reader->entries().size() != 1)
      return {};
    // Only the part before the first dot names the inner file: md.zip gives md, so Note.md.zip
    // must hold Note.md.
    const std::string ext(extension(kind));
    EXPECT_EQ(reader->entries()[0].name, baseName + "." + ext.substr(0, ext.find('.')));
    // An entry that cannot be read gives empty text, which then fails the caller's comparison.
    return reader->read(0).bytes.value_or("");
  }

  testing::DownloadsHome home_;
};

TEST_F(DocExportTest, DropKindsGiveTheirDocumentNamedAfterTheTrimmedTitle) {
  // The spaces around this title must disappear from the file name but stay in the Markdown
  // heading.
  putDrop(makeDrop("d1", "  Заметка 🌊 ", kRichBody));
  putDrop(makeDrop("l1", "Shopping", kListBody, DropType::list));
  struct Case {
    std::string id;
    AppMimeTypes kind;
    std::string baseName;
    std::string expected;
  };
  // The heading keeps the title as it is; Markdown ignores the spaces around it.
  const std::string markdownHead = "# zorvapp\n##   Заметка 🌊 \n";
  // Zipped and plain kinds expect the same text, since savedText unpacks first. In the list table
  // a pipe in a title is escaped, as it would otherwise open another column, and so are the angle
  // brackets of HTML tags. A row without a check value shows the empty box, and missing fields
  // leave empty cells.
  const std::vector<Case> cases = {
      {"d1", AppMimeTypes::text, "Заметка 🌊", "Hello world"},
      {"d1", AppMimeTypes::textZip, "Заметка 🌊", "Hello world"},
      {"d1", AppMimeTypes::md, "Заметка 🌊", markdownHead + "Hello **world**\n"},
      {"d1", AppMimeTypes::mdZip, "Заметка 🌊", markdownHead + "Hello **world**\n"},
      // A file is a whole page; the clipboard copy is a fragment.
      {"d1", AppMimeTypes::html, "Заметка 🌊", deltaToHtml(kRichBody, true)},
      {"d1", AppMimeTypes::htmlZip, "Заметка 🌊", deltaToHtml(kRichBody, true)},
      {"l1", AppMimeTypes::text, "Shopping", indexListToTextTable(kListBody)},
      {"l1", AppMimeTypes::md, "Shopping",
       "# zorvapp\n## Shopping\n"
       "|   | Title | Count | Label |\n| --- | --- | --- | --- |\n"
       "| ☒ | Milk \\| \\<b\\>2\\</b\\> | 2 | shop |\n"
       "| ☐ | [Bread](<https://example.org/b?x=1&y=2>) |  |  |\n"},
      {"l1", AppMimeTypes::html, "Shopping", htmlPage(indexListToHtmlTable(kListBody))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " " + std::string(extension(c.kind)));
    const auto path = exportDrop(c.id, c.kind);
    // A missing path ends the test, because the lines below dereference it.
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path),
              documentsDir() / (c.baseName + "." + std::string(extension(c.kind))));
    EXPECT_EQ(savedText(path, c.kind, c.baseName), c.expected);
  }
  // Ties the literal used for the text rows to the converter itself.
  EXPECT_EQ(deltaToText(kRichBody), "Hello world");
}

TEST_F(DocExportTest, MissingRecordsAndDataKindsGiveTheirMessageAndWriteNothing) {
  putDrop(makeDrop("d1", "Note", kRichBody));
  putFlow("f1", "Book", {makeDrop("d2", "One", kRichBody)});
  // The failure arrives as the message text in place of a path, so it is compared like any other
  // result.
  EXPECT_EQ(exportDrop("nope", AppMimeTypes::text), kWrongDropId);
  // The record is looked up before the kind.
  EXPECT_EQ(exportDrop("nope", AppMimeTypes::json), kWrongDropId);
  EXPECT_EQ(exportDrop("d1", AppMimeTypes::json), kWrongFormat);
  EXPECT_EQ(exportDrop("d1", AppMimeTypes::jsonZip), kWrongFormat);
  EXPECT_EQ(exportFlow("nope", AppMimeTypes::md), kWrongFlowId);
  // A drop id is no flow id.
  EXPECT_EQ(exportFlow("d1", AppMimeTypes::md), kWrongFlowId);
  EXPECT_EQ(exportFlow("f1", AppMimeTypes::jsonZip), kWrongFormat);
  // The folder may be absent or present but empty; either way no failed export has left a file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(documentsDir()) &&
               !std::filesystem::is_empty(documentsDir()));
}

TEST_F(DocExportTest, FlowDocumentsFollowFlowOrderWithListDropsAsTables) {
  // The list drop sits between two text drops, so a table that was moved to the start or end would
  // break the expected order.
  putFlow("f1", "Книга",
          {makeDrop("a", "First", kRichBody), makeDrop("b", "Groceries", kListBody, DropType::list),
           makeDrop("c", "Last", {Json{{"insert", "The end\n"}}})});
  const std::string textTable = indexListToTextTable(kListBody);
  struct Case {
    AppMimeTypes kind;
    bool showTitles;
    std::vector<std::string> inOrder;
    std::vector<std::string> absent;
  };
  // Plain text and HTML drop the headings when titles are off, but Markdown keeps them, as its row
  // shows. The row for untitled text also looks for the whole table as one unbroken string.
  const std::vector<Case> cases = {
      {AppMimeTypes::text,
       true,
       {"First", "Hello world", "Groceries", "☒ Milk", "Last", "The end"},
       {}},
      {AppMimeTypes::text, false, {"Hello world", textTable, "The end"}, {"First", "Groceries"}},
      {AppMimeTypes::md,
       false,
       {"# Книга\n# zorvapp\n## First\n", "| ☒ | Milk", "## Last\nThe end"},
       {}},
      {AppMimeTypes::html,
       true,
       {"<!DOCTYPE html>", "<h2>First</h2>", "<strong>world</strong>", "<h2>Groceries</h2>",
        "<table>", "Bread", "</table>", "<h2>Last</h2>", "The end", "</html>"},
       {}},
      {AppMimeTypes::html, false, {"<table>", "The end"}, {"<h2>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(extension(c.kind)) + (c.showTitles ? " titles" : ""));
    const std::string text = savedText(exportFlow("f1", c.kind, c.showTitles), c.kind, "Книга");
    // Each search starts after the end of the previous match, which checks order as well as
    // presence. A part that is not found leaves the position alone, so the later parts are still
    // checked and reported.
    std::size_t at = 0;
    for (const std::string& part : c.inOrder) {
      const std::size_t found = text.find(part, at);
      EXPECT_NE(found, std::string::npos) << part << "\nin:\n" << text;
      at = found == std::string::npos ? at : found + part.size();
    }
    for (const std::string& part : c.absent)
      EXPECT_EQ(text.find(part), std::string::npos) << part;
  }
}

TEST_F(DocExportTest, FlowBookTakesItsSettingsFromTheFlowOrTheDefaults) {
  putFlow("plain", "Книга", {makeDrop("a", "Глава", kRichBody)});
  // The second flow is a copy under another id. Its book settings are stored as JSON text, which
  // is why string values carry inner quotes and true does not. The flow's own title is unchanged,
  // so the file name stays Книга.epub while the book inside is called Другое имя.
  FlowDoc configured = *blockOn(flows_->get("plain"));
  configured.id = "set";
  configured.body.set("authors", R"(["Анна","Boris"])");
  configured.body.set("title", R"("Другое имя")");
  configured.body.set("language", R"("ru")");
  configured.body.set("navigationInSpine", "true");
  blockOn(flows_->put("set", configured));
  DropDoc member = makeDrop("b", "Глава", kRichBody);
  // Copying the flow does not copy its drops, so the new flow needs a member that names it.
  member.flows.set("set", "2025-01-03 00:00:00.000Z");
  putDrop(member);
  struct Case {
    std::string id;
    std::string fileName;
    std::vector<std::string> present;
    bool navInSpine;
  };
  const std::vector<Case> cases = {
      {"plain",
       "Книга.epub",
       {"<dc:title", ">Книга</dc:title>", "<dc:language>en</dc:language>",
        "<dc:creator>zorvapp</dc:creator>"},
       false},
      {"set",
       "Книга.epub",
       {">Другое имя</dc:title>", "<dc:language>ru</dc:language>", "<dc:creator>Анна</dc:creator>",
        "<dc:creator>Boris</dc:creator>"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto path = exportFlow(c.id, AppMimeTypes::epub);
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path).filename(), c.fileName);
    const std::string package = zipEntry(readFileBytes(*path), "EPUB/package.opf");
    for (const std::string& part : c.present)
      EXPECT_NE(package.find(part), std::string::npos) << part << "\nin:\n" << package;
    // The text is cut from the start of the spine, so the navigation reference is looked for from
    // there on and not in the entries before it.
    const std::string spine = package.substr(package.find("<spine"));
    EXPECT_EQ(spine.find("idref=\"nav\"") != std::string::npos, c.navInSpine) << spine;
  }
}

// A Word file is a zip archive, and its main text lies in word/document.xml. Turning titles off
// removes the headings of the drops, while the flow's own title is still expected in the text.
TEST_F(DocExportTest, WordDocumentsOfADropAndAFlowHoldTheirTextAndTable) {
  putDrop(makeDrop("d1", "Записка", kRichBody));
  putFlow(
      "f1", "Сборник",
      {makeDrop("a", "Первая", kRichBody), makeDrop("b", "Покупки", kListBody, DropType::list)});
  const std::string drop = zipEntry(
      readFileBytes(exportDrop("d1", AppMimeTypes::docx).value_or("")), "word/document.xml");
  EXPECT_NE(drop.find("Записка"), std::string::npos);
  EXPECT_NE(drop.find("world"), std::string::npos);
  const std::string flow = zipEntry(
      readFileBytes(exportFlow("f1", AppMimeTypes::docx, false).value_or("")), "word/document.xml");
  for (const char* part : {"Сборник", "zorvapp", "world", "<w:tbl>", "Bread"})
    EXPECT_NE(flow.find(part), std::string::npos) << part;
  // Without titles the drops' own headings are left out.
  EXPECT_EQ(flow.find("Первая"), std::string::npos);
}

TEST_F(DocExportTest, LongFlowReportsProgressOnTheLoopUpToItsDropCount) {
  std::vector<DropDoc> drops;
  for (int i = 0; i < 9; ++i)
    drops.push_back(makeDrop("d" + std::to_string(i), "Drop", kRichBody));
  // putFlow takes its drops by value and changes that copy, so this vector keeps drops without a
  // flow.
  putFlow("f1", "Book", drops);
  std::vector<std::pair<std::size_t, std::size_t>> reports;
  // blockOn runs the loop on the calling thread, so the test's own thread id is the one each
  // report has to match.
  const auto loop = std::this_thread::get_id();
  bool onLoop = true;
  ASSERT_TRUE(exportFlow("f1", AppMimeTypes::text, true, [&](std::size_t done, std::size_t total) {
    // The flag is combined with its earlier value, so a single report from another thread keeps it
    // false until the check after the export.
    onLoop = onLoop && std::this_thread::get_id() == loop;
    reports.emplace_back(done, total);
  }));
  EXPECT_TRUE(onLoop);
  ASSERT_FALSE(reports.empty());
  // The number of reports is left open. The last one must be 9 of 9, and the done counts must rise
  // strictly, so neither a repeated nor a backward step passes.
  EXPECT_EQ(reports.back(), std::make_pair(std::size_t{9}, std::size_t{9}));
  for (std::size_t i = 1; i < reports.size(); ++i)
    EXPECT_LT(reports[i - 1].first, reports[i].first);
}

TEST_F(DocExportTest, ExternalSaveGetsTheRenderedFileAndGivesItsAnswer) {
  putDrop(makeDrop("d1", "Note", kRichBody));
  std::vector<DocumentFile> offered;
  // The answer is captured by value in the inner lambda. A coroutine lambda reads its captures
  // from the closure object and not from its own frame, so that object has to live until the
  // coroutine ends.
  const auto exportExternal = [&](std::optional<std::string> answer) {
    return blockOn(exportDropDocument(
        *drops_, "d1", AppMimeTypes::mdZip,
        {.internal = false,
         .saveExternal = [&, answer](DocumentFile file) -> Task<std::optional<std::string>> {
           // The file is kept so that its name and payload can be examined once the export has
           // returned.
           offered.push_back(std::move(file));
           co_return answer;
         }}));
  };
  EXPECT_EQ(exportExternal("/chosen/Note.md.zip"), "/chosen/Note.md.zip");
  // A cancelled chooser gives nothing.
  EXPECT_EQ(exportExternal(std::nullopt), std::nullopt);
  // Both calls offered a file, including the one whose answer was empty. The payload is already
  // zipped at that point, and no copy goes into the documents folder.
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].fileName(), "Note.md.zip");
  EXPECT_TRUE(ZipReader::open(std::string_view(offered[0].payload)));
  EXPECT_FALSE(std::filesystem::exists(documentsDir() / "Note.md.zip"));
}

TEST(DocumentFileNameTest, HostileTitlesBecomeOnePlainVisibleName) {
  struct Case {
    std::string title;
    std::string expected;
  };
  // Dots at either end disappear, and each separator or inner double dot turns into one
  // underscore: ../../etc/passwd loses its first two dots, and the following /../ gives three
  // underscores. A title with nothing left takes the fallback name. Reserved device names get a
  // leading underscore in either case and also before an extension, but CONSOLE is only a longer
  // word. One literal is split because a hex escape would otherwise swallow the letters f and d
  // after it.
  const std::vector<Case> cases = {
      {"Plain title", "Plain title"},
      {"  Привет, мир 🌊  ", "Привет, мир 🌊"},
      {"../../etc/passwd", "___etc_passwd"},
      {"..", "drop"},
      {".", "drop"},
      {"", "drop"},
      {" \t\n ", "drop"},
      {"...", "drop"},
      {".hidden", "hidden"},
      {"a/b\\c", "a_b_c"},
      {"a..b", "a_b"},
      {"v1.2 notes", "v1.2 notes"},
      {"Wait...", "Wait"},
      {"what? <yes>: \"no\" | *", "what_ _yes__ _no_ _ _"},
      {"tab\there\x01\x7f", "tab_here__"},
      {"C1 \xC2\x85 next", "C1 _ next"},
      {"bad \xFF utf", "bad _ utf"},
      // A right-to-left override (U+202E) would show the name as "report" + "exe.pdf".
      {"report\xE2\x80\xAE"
       "fdp.exe",
       "report_fdp.exe"},
      {"CON", "_CON"},
      {"lpt1.txt", "_lpt1.txt"},
      {"CONSOLE", "CONSOLE"},
      // Joiners inside emoji stay: they are part of the character people see.
      {"👨‍👩‍👧", "👨‍👩‍👧"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(documentBaseName(c.title, "drop"), c.expected) << c.title;
}

TEST(DocumentFileNameTest, LongTitlesAreCutAtWholeCharacters) {
  // The four units take one, two, three and four bytes in UTF-8, so the byte limit can fall inside
  // a character for the longer ones.
  for (const std::string& unit :
       {std::string("a"), std::string("я"), std::string("日"), std::string("🌊")}) {
    std::string title;
    while (title.size() < 600)
      title += unit;
    const std::string name = documentBaseName(title, "drop");
    SCOPED_TRACE(unit);
    // The name must fit the limit and yet be so full that one more unit would exceed it. A single
    // file name on Linux is usually held to 255 bytes, and the longest suffix takes 14 of them,
    // which leaves 241 for the base.
    EXPECT_LE(name.size(), kMaxDocumentBaseBytes);
    EXPECT_GT(name.size(), kMaxDocumentBaseBytes - unit.size());
    EXPECT_EQ(name.size() % unit.size(), 0u);
    // Searching backwards from position 0 can match only at the start, so this tests that the name
    // is a prefix of the title.
    EXPECT_EQ(title.rfind(name, 0), 0u);
    // With the longest extension and the temporary suffix of the write it is still one name.
    EXPECT_LE(name.size() + std::string(".html.zip.part").size(), 255u);
  }
}

TEST(DocumentFileNameTest, OnlyPlainEntriesOfTheFolderArePaths) {
  const std::filesystem::path folder = "/data/ZorvApp/documents";
  EXPECT_EQ(pathInFolder(folder, "Note.md"), folder / "Note.md");
  // Two dots matter only as the entire name; as the start of a longer one they are ordinary
  // characters.
  EXPECT_EQ(pathInFolder(folder, "..md"), folder / "..md");
  // The last entry has an explicit length so that its zero byte survives. System calls would end
  // the name there and reach a different file.
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b.md", "../x.md",
                                                         "/etc/passwd", std::string("a\0b", 3)})
    EXPECT_EQ(pathInFolder(folder, bad), std::nullopt) << bad;
}

TEST_F(DocExportTest, HostileTitleIsWrittenInsideTheDocumentsFolder) {
  putDrop(makeDrop("d1", "../../../escape", kRichBody));
  putDrop(makeDrop("d2", "   ", kRichBody));
  const auto escaped = exportDrop("d1", AppMimeTypes::text);
  const auto empty = exportDrop("d2", AppMimeTypes::textZip);
  // The leading dots go, and /../../ then gives five underscores, two for the double dots and
  // three for the slashes.
  EXPECT_EQ(escaped, (documentsDir() / "_____escape.txt").string());
  EXPECT_EQ(empty, (documentsDir() / "drop.txt.zip").string());
  std::vector<std::string> names;
  // The whole home is searched, not just the documents folder, so a file written elsewhere would
  // appear with ../ in its relative path. The configuration file of the user directories is left
  // out because it is not an export.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path()))
    if (entry.is_regular_file() && entry.path().filename() != "user-dirs.dirs")
      names.push_back(entry.path().lexically_relative(documentsDir()).string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"_____escape.txt", "drop.txt.zip"}));
}

}  // namespace
}  // namespace zorv
