/*
 * Copies the drop held by the DropEditCubit through the entries of CopyAsModal and compares the
 * clipboard with the expected plain, Markdown or HTML form. A test stores a drop, loads it into
 * the editor and then calls copy, which opens a fresh sheet, clicks one entry and reads the
 * clipboard. The order matters, as the sheet is given no drop of its own.
 */
#include "ui/sheets/copy_as_modal.h"

#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>

#include <string>
#include <vector>

#include "app/translations.h"
#include "documents/json.h"
#include "import_export/delta_to_html.h"
#include "import_export/markdown_builder.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "structured/drop_text.h"
#include "ui/doc_sheets/doc_sheets_support.h"
#include "ui/navigate/bottom_sheet.h"

namespace zorv::testing {
namespace {

class CopyAsModalTest : public DocSheetsTest {
 protected:
  DropEditCubit& editor() { return services().get<DropEditCubit>(); }
  // Loads the drop, copies it through the entry and gives the clipboard's text.
  std::string copy(const std::string& entryKey) {
    auto* sheet = Gtk::make_managed<CopyAsModal>();
    openBottomSheet(sheet);
    pumpEvents();
    // Cleared first, so text left by an earlier entry can't pass for this one.
    Gtk::Clipboard::get()->set_text("");
    named<Gtk::Button>(*sheet, tr(entryKey)).clicked();
    pumpEvents();
    return Gtk::Clipboard::get()->wait_for_text();
  }
};

TEST_F(CopyAsModalTest, EachEntryCopiesItsFormClosesAndSaysSo) {
  const std::vector<Json> body = {Json{{"insert", "Hello "}},
                                  Json{{"insert", "world"}, {"attributes", {{"bold", true}}}},
                                  Json{{"insert", "\n"}}};
  const DropDoc drop = addDrop({.body = body, .title = "<b>x</b> & co"});
  ASSERT_TRUE(blockOn(editor().load(drop.id)));
  struct Case {
    const char* entry;
    std::string expected;
    const char* message;
  };
  // The text form is the title, a blank line and the body without its last line break. Tags in the
  // title stay as typed there, while the HTML form escapes them.
  const std::vector<Case> cases = {
      {"data.copyAsText", "<b>x</b> & co\n\nHello world", "data.copiedAsText"},
      {"data.copyAsMarkdown", buildMarkdownString({drop}), "data.copiedAsMarkdown"},
      // The title stays text inside the heading.
      {"data.copyAsHtml", "<h2>&lt;b&gt;x&lt;/b&gt; &amp; co</h2>" + deltaToHtml(body),
       "data.copiedAsHtml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copy(c.entry), c.expected) << c.entry;
    EXPECT_FALSE(shell_->sheetOpen()) << c.entry;
    EXPECT_EQ(shell_->messageText(), tr(c.message)) << c.entry;
  }
  // No author or book title lines: the drop's own heading comes first.
  EXPECT_EQ(copy("data.copyAsMarkdown").rfind("## ", 0), 0u);
}

TEST_F(CopyAsModalTest, ListDropIsCopiedAsItsTextTable) {
  const std::vector<Json> body = {Json{{"check", true}, {"title", true}},
                                  Json{{"title", "Milk"}, {"check", true}},
                                  Json{{"title", "Bread"}}};
  const DropDoc drop = addDrop({.body = body, .title = "Shopping"}, DropType::list);
  ASSERT_TRUE(blockOn(editor().load(drop.id)));
  EXPECT_EQ(copy("data.copyAsText"), "Shopping\n\n" + dropToText(drop));
  // Guards the comparison above: its expected side is built with dropToText too, so it alone would
  // not notice a missing item.
  EXPECT_NE(dropToText(drop).find("Bread"), std::string::npos);
}

TEST_F(CopyAsModalTest, CopiesTheNewestTextEvenBeforeItIsSaved) {
  const DropDoc drop = addDrop({.title = "Old"});
  ASSERT_TRUE(blockOn(editor().load(drop.id)));
  editor().setTitle("New");
  // The save is still waiting, so New can only come from the editor and not from the store.
  ASSERT_TRUE(editor().hasPendingSave());
  // The body is empty, but the blank line after the title is still there.
  EXPECT_EQ(copy("data.copyAsText"), "New\n\n");
}

}  // namespace
}  // namespace zorv::testing
