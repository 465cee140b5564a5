/*
 * Runs the export sheet with fake export functions and then, through DropExportModal, with real
 * files. A click on an entry passes the file kind, the switch states and a progress reporter to
 * the export. What it returns goes to the message bar, with no value shown as an error, and the
 * sheet is closed through its onClose. The tests end that path in waitForMessage, which remembers
 * the last text it read, so successive outcomes in one test have to differ.
 */
#include "ui/doc_export/doc_export_modal.h"

#include <gtkmm/button.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/switch.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/translations.h"
#include "import_export/zip_archive.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "runtime/sleep.h"
#include "support/downloads_home.h"
#include "support/file_bytes.h"
#include "ui/doc_export/drop_export_modal.h"
#include "ui/doc_sheets/doc_sheets_support.h"
#include "ui/navigate/bottom_sheet.h"

namespace zorv::testing {
namespace {

// The one entry of a ZIP: its name and content.
std::string unzipped(const std::string& bytes) {
  // A ZIP that can't be opened or doesn't hold exactly one entry gives a fixed text, which makes a
  // comparison fail with readable output. Two such ZIPs would compare equal, so a check against a
  // known entry is needed as well.
  const auto reader = ZipReader::open(std::string_view(bytes));
  if (!reader || reader->entries().size() != 1)
    return "not one entry";
  return reader->entries()[0].name + ": " + reader->read(0).bytes.value_or("");
}

struct ExportCall {
  AppMimeTypes kind;
  bool internal;
  bool showTitles;
};

class DocExportModalTest : public DocSheetsTest {
 protected:
  // Opens a sheet over `exportDocument`; by default it closes itself when done.
  DocExportModal& openExport(
      DocExportModal::Export exportDocument,
      std::function<void()> onClose = [] { closeBottomSheet(); }) {
    auto* sheet = Gtk::make_managed<DocExportModal>(std::move(exportDocument), std::move(onClose));
    openBottomSheet(sheet);
    pumpEvents();
    return *sheet;
  }
  // Opens a sheet whose export records its call and gives `answer`.
  DocExportModal& openFake(std::optional<std::string> answer) {
    // The captures of a coroutine lambda live in the lambda object and not in the coroutine frame,
    // so the Export handed to the sheet has to stay alive while its task still reads calls_ or
    // answer.
    return openExport(
        [this, answer](AppMimeTypes kind, bool internal, bool showTitles,
                       ExportProgress) -> Task<std::optional<std::string>> {
          calls_.push_back({kind, internal, showTitles});
          co_return answer;
        },
        [this] {
          ++closes_;
          closeBottomSheet();
        });
  }
  std::vector<std::string> entryNames(Gtk::Widget& sheet) {
    std::vector<std::string> names;
    for (Gtk::Button* button : findAll<Gtk::Button>(sheet)) {
      const std::string name = button->get_accessible()->get_name();
      // Entries are told from the sheet's other buttons by the pattern that starts their name.
      if (name.starts_with("*."))
        names.push_back(name);
    }
    return names;
  }
  // Runs the loop until the message bar shows a text other than the last one read.
  std::string waitForMessage() {
    currentScheduler().runUntil([this] {
      pumpEvents();
      // Comparing with the last text keeps a message still on the bar from ending the next wait.
      // The same text twice in a row would leave it waiting.
      return shell_->messageShown() && shell_->messageText() != lastMessage_;
    });
    lastMessage_ = shell_->messageText();
    return lastMessage_;
  }

  DownloadsHome home_;
  std::vector<ExportCall> calls_;
  int closes_ = 0;
  std::string lastMessage_;
};

TEST_F(DocExportModalTest, ZipSwitchTurnsTheTextEntriesIntoPlainOnes) {
  DocExportModal& sheet = openFake("/x");
  EXPECT_EQ(labelTexts(sheet).front(), tr("doc.export.document"));
  for (const char* key :
       {"doc.export.archiveData", "doc.export.internalStore", "doc.export.showTitles"})
    EXPECT_TRUE(named<Gtk::Switch>(sheet, tr(key)).get_active()) << key;
  // Only txt, md and html take the .zip ending; epub and docx keep their names whichever way the
  // switch stands.
  EXPECT_EQ(entryNames(sheet),
            (std::vector<std::string>{"*.txt.zip", "*.md.zip", "*.html.zip", "*.epub", "*.docx"}));
  named<Gtk::Switch>(sheet, tr("doc.export.archiveData")).set_active(false);
  pumpEvents();
  EXPECT_EQ(entryNames(sheet),
            (std::vector<std::string>{"*.txt", "*.md", "*.html", "*.epub", "*.docx"}));
  named<Gtk::Switch>(sheet, tr("doc.export.archiveData")).set_active(true);
  pumpEvents();
  EXPECT_EQ(entryNames(sheet).front(), "*.txt.zip");
}

TEST_F(DocExportModalTest, EntryRunsTheExportWithTheSwitchesAndSaysTheOutcome) {
  struct Case {
    std::optional<std::string> answer;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"/home/u/Загрузки/ZorvApp/documents/Note.md", "/home/u/Загрузки/ZorvApp/documents/Note.md"},
      // Fixed messages are shown untranslated; nothing (a cancelled chooser) is an error.
      {"Wrong drop id", "Wrong drop id"},
      {std::nullopt, tr("app.error")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    calls_.clear();
    closes_ = 0;
    DocExportModal& sheet = openFake(c.answer);
    // Two switches go off and the titles switch keeps its default, so the call must arrive with
    // internal false and showTitles true. The ZIP switch has no argument of its own; it shows in
    // the entry name *.md and the kind md.
    named<Gtk::Switch>(sheet, tr("doc.export.internalStore")).set_active(false);
    named<Gtk::Switch>(sheet, tr("doc.export.archiveData")).set_active(false);
    pumpEvents();
    named<Gtk::Button>(sheet, "*.md").clicked();
    EXPECT_EQ(waitForMessage(), c.shown);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].kind, AppMimeTypes::md);
    EXPECT_FALSE(calls_[0].internal);
    EXPECT_TRUE(calls_[0].showTitles);
    EXPECT_EQ(closes_, 1);
    EXPECT_FALSE(shell_->sheetOpen());
  }
}

TEST_F(DocExportModalTest, LongExportShowsItsProgressAndTakesNoSecondEntry) {
  std::vector<ExportProgress> reporters;
  auto* sheet = &openExport(
      [&](AppMimeTypes, bool, bool, ExportProgress progress) -> Task<std::optional<std::string>> {
        // The export runs up to its sleep inside the click, so the bar can be checked without
        // running the loop: 120 of 480 gives the fraction 0.25.
        progress(120, 480);
        reporters.push_back(progress);
        co_await sleep(std::chrono::milliseconds(30));
        co_return "done";
      });
  Gtk::ProgressBar* bar = findAll<Gtk::ProgressBar>(*sheet).at(0);
  EXPECT_FALSE(bar->get_visible());
  named<Gtk::Button>(*sheet, "*.epub").clicked();
  // The first export is still asleep, so this click has to be dropped. The count taken again after
  // the message shows that it was not queued for later either.
  named<Gtk::Button>(*sheet, "*.docx").clicked();
  EXPECT_EQ(reporters.size(), 1u);
  EXPECT_TRUE(bar->get_visible());
  EXPECT_EQ(bar->get_text(), "120 / 480");
  EXPECT_DOUBLE_EQ(bar->get_fraction(), 0.25);
  EXPECT_FALSE(named<Gtk::Button>(*sheet, "*.docx").is_sensitive());
  EXPECT_EQ(waitForMessage(), "done");
  EXPECT_EQ(reporters.size(), 1u);
}

TEST_F(DocExportModalTest, ShortFlowShowsNoProgress) {
  auto* sheet = &openExport(
      [](AppMimeTypes, bool, bool, ExportProgress progress) -> Task<std::optional<std::string>> {
        // A total equal to the limit still counts as short; the bar needs a larger one.
        progress(DocExportModal::kProgressShownAbove, DocExportModal::kProgressShownAbove);
        // Keeps the export running during the check, so a bar hidden again after the end can't
        // pass for one that was not shown.
        co_await sleep(std::chrono::milliseconds(30));
        co_return "done";
      });
  named<Gtk::Button>(*sheet, "*.epub").clicked();
  EXPECT_FALSE(findAll<Gtk::ProgressBar>(*sheet).at(0)->get_visible());
  EXPECT_EQ(waitForMessage(), "done");
}

TEST_F(DocExportModalTest, DropSheetSavesTheEditorsDropIntoTheDocumentsFolderOrTheChosenFile) {
  const DropDoc drop =
      addDrop({.body = std::vector<Json>{Json{{"insert", "Итоги\n"}}}, .title = " Отчёт / 2025 "});
  ASSERT_TRUE(blockOn(services().get<DropEditCubit>().load(drop.id)));
  std::optional<std::string> answer;
  std::vector<std::string> proposed;
  // Answers at once with whatever answer holds at that moment: nothing for the first request, a
  // path for the second.
  const FilePicker picker = [&](const FilePickRequest& request, FilePicked picked) {
    proposed.push_back(request.proposedName);
    picked(answer);
  };
  const auto exportWith = [&](bool internal) {
    auto* sheet = Gtk::make_managed<DropExportModal>(picker);
    openBottomSheet(sheet);
    pumpEvents();
    named<Gtk::Switch>(*sheet, tr("doc.export.internalStore")).set_active(internal);
    named<Gtk::Button>(*sheet, "*.txt.zip").clicked();
    return waitForMessage();
  };
  // The title loses its outer spaces and its slash becomes an underscore, which gives Отчёт _
  // 2025.
  const auto saved = home_ / "Загрузки/ZorvApp/documents/Отчёт _ 2025.txt.zip";
  EXPECT_EQ(exportWith(true), saved.string());
  EXPECT_TRUE(std::filesystem::is_regular_file(saved));
  EXPECT_TRUE(proposed.empty());

  EXPECT_EQ(exportWith(false), tr("app.error"));
  answer = (home_ / "chosen.zip").string();
  EXPECT_EQ(exportWith(false), *answer);
  // The same entry as in the documents folder (the ZIPs differ in their times only).
  EXPECT_EQ(unzipped(readFileBytes(*answer)), unzipped(readFileBytes(saved)));
  // The fixed name and text also rule out that both ZIPs merely failed to unpack in the same way.
  EXPECT_EQ(unzipped(readFileBytes(saved)), "Отчёт _ 2025.txt: Итоги");
  // Two requests for three exports: the one into the documents folder does not ask for a file.
  EXPECT_EQ(proposed, (std::vector<std::string>{"Отчёт _ 2025.txt.zip", "Отчёт _ 2025.txt.zip"}));
}

}  // namespace
}  // namespace zorv::testing
