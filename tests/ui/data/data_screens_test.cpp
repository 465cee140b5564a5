/*
 * Drives the data import, export and downloads screens by clicking their buttons, then checks
 * files, the store and the message bar. DataScreensTest points HOME and the XDG settings at a
 * fresh folder, shows a screen at the root route and finds widgets by accessible name or text.
 * FakePicker takes the place of the file chooser: a test sets its answer before a click, and the
 * screen gets it at once. Imports and exports finish later, so tests wait for the message that
 * reports the outcome before they look at the results.
 */
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/in_route.h"
#include "app/translations.h"
#include "documents/timestamp.h"
#include "import_export/archive_export.h"
#include "import_export/common_directory.h"
#include "import_export/zip_archive.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/zip_fixture.h"
#include "ui/screens/data/busy_button.h"
#include "ui/screens/data/data_downloads_screen.h"
#include "ui/screens/data/data_export_screen.h"
#include "ui/screens/data/data_import_screen.h"
#include "ui/screens/data/data_progress.h"
#include "ui/sheets/sheets_fixture.h"

namespace zorv::testing {
namespace {

// A file picker that answers with a prepared path (none: the user cancels) and remembers what
// was asked.
struct FakePicker {
  std::optional<std::string> answer;
  std::vector<FilePickRequest> asked;

  // The callback holds a pointer to this FakePicker and reads answer only when asked, so a test
  // can change the answer after the screen was built. The object has to be alive whenever the
  // picker is called.
  FilePicker picker() {
    return [this](const FilePickRequest& request, FilePicked picked) {
      asked.push_back(request);
      picked(answer);
    };
  }
};

// The data screens over a started app, with GLib's downloads folder in a fresh home.
class DataScreensTest : public SheetsTest {
 protected:
  // The body runs after the members below are built, so HOME and XDG_CONFIG_HOME already name the
  // fresh folder. GLib takes the downloads folder from user-dirs.dirs there, and its non-ASCII
  // name carries through to the paths the tests compare.
  DataScreensTest() {
    writeFileBytes(home_ / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n");
  }
  // Answers dialogs a test left open while the members and the base fixture still exist.
  ~DataScreensTest() override {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (auto* dialog = dynamic_cast<Gtk::Dialog*>(window))
        dialog->response(Gtk::RESPONSE_CLOSE);
    }
  }

  // Shows the screen as the root page.
  template <typename Screen>
  Screen& showScreen(Screen* screen) {
    shell_->router().addRoute(routeRoot(),
                              [screen](const RouteContext&) -> std::optional<RoutePage> {
                                return RoutePage{.main = screen};
                              });
    shell_->router().go("/");
    pumpEvents();
    return *screen;
  }

  std::filesystem::path exportsDir() const { return home_ / "Загрузки/ZorvApp/exports"; }
  std::filesystem::path documentsDir() const { return home_ / "Загрузки/ZorvApp/documents"; }

  // Runs the loop (and the manual clock) until the message bar shows something.
  std::string waitForMessage() {
    // A message left from an earlier step ends the wait too. A test that waits twice must let the
    // first message go away before it starts the second action.
    scheduler_.runUntil([this] {
      pumpEvents();
      return shell_->messageShown();
    });
    return shell_->messageText();
  }
  // Gives the first match and throws when there is none, so a wrong name fails here and not later
  // through a null pointer.
  Gtk::Button& buttonNamed(Gtk::Widget& root, const std::string& name) {
    for (Gtk::Button* button : widgetsOf<Gtk::Button>(root)) {
      if (button->get_accessible()->get_name() == name)
        return *button;
    }
    throw std::runtime_error("no button named " + name);
  }
  Gtk::Window& dialogNamed(const std::string& name) {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (window->get_visible() && window->get_accessible()->get_name() == name)
        return *window;
    }
    throw std::runtime_error("no dialog named " + name);
  }
  // Writes an import file with the given number of drops and no flows. The ids imp0, imp1 and so
  // on are distinct, so the drops count as separate documents; the timestamps grow by one from
  // drop to drop.
  std::string writeArchive(std::size_t drops, const std::string& name) {
    Json list = Json::array();
    for (std::size_t i = 0; i < drops; ++i) {
      DropDoc drop = initNewDrop("work", DropType::text);
      drop.id = "imp" + std::to_string(i);
      drop.title = "Импорт " + std::to_string(i);
      drop.createdAt = drop.updatedAt = formatTimestamp(1'600'000'000'000'000 + i);
      list.push_back(drop.toJson());
    }
    const auto path = data_ / name;
    writeFileBytes(path, Json{{"drops", list}, {"flows", Json::array()}}.dump());
    return path.string();
  }

  // Declared before the two environment members because their initialisers read it; members are
  // built in this order and destroyed in reverse.
  TempDir home_;
  ScopedEnv homeEnv_{"HOME", home_.path().c_str()};
  ScopedEnv configEnv_{"XDG_CONFIG_HOME", (home_ / ".config").c_str()};
  FakePicker files_;
};

TEST_F(DataScreensTest, ImportScreenImportsAChosenArchiveWithProgress) {
  auto* screen = &showScreen(Gtk::make_managed<DataImportScreen>(files_.picker()));
  auto& archiveButton = buttonNamed(*screen, tr("data.importFiles"));

  // Cancelling the chooser does nothing.
  archiveButton.clicked();
  EXPECT_TRUE(archiveButton.get_sensitive());

  auto* progress = widgetsOf<DataProgress>(*screen).front();
  int shown = 0;
  // Counts show events because the bar is hidden again by the time the message has been read, so
  // its final state can't prove that it was shown.
  progress->signal_show().connect([&shown] { ++shown; });
  // One hundred drops above the limit make the bar appear. The message below expects 600, which
  // ties the test to a limit of 500.
  files_.answer = writeArchive(DataProgress::kShownAbove + 100, "большой.json");
  archiveButton.clicked();
  // The click returns while the import is still running; the button stays disabled until it ends,
  // which keeps a second click from starting another.
  EXPECT_FALSE(archiveButton.get_sensitive());
  EXPECT_EQ(waitForMessage(), tr("data.importedWith", {{"drops", "600"}, {"flows", "0"}}));
  EXPECT_GE(shown, 1);
  EXPECT_FALSE(progress->get_visible());
  EXPECT_TRUE(archiveButton.get_sensitive());
  EXPECT_EQ(services().get<Store<DropDoc>>().database().count("drops"), 600u);
  EXPECT_EQ(files_.asked.back().patterns, (std::vector<std::string>{"*.json", "*.json.zip"}));
}

TEST_F(DataScreensTest, ImportScreenTakesKeepFilesOfTheirKindOnly) {
  auto* screen = &showScreen(Gtk::make_managed<DataImportScreen>(files_.picker()));
  auto& takeoutButton = buttonNamed(*screen, tr("data.importGoogleKeepZip"));
  auto& noteButton = buttonNamed(*screen, tr("data.importGoogleKeep"));

  const std::filesystem::path takeout = std::filesystem::path(ZORV_TESTDATA_DIR) / "keep_takeout";
  files_.answer = (takeout / "Takeout/Keep/Shopping.html").string();
  // The single-note button gets an HTML file here: no message appears, and the button is usable as
  // soon as the click returns.
  noteButton.clicked();
  EXPECT_TRUE(noteButton.get_sensitive());
  EXPECT_FALSE(shell_->messageShown());

  // The entries are stored under Google Keep although the test files lie in a folder named Keep,
  // so the import must accept that folder name. Three files go in and the message counts two.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : {"Shopping.json", "Empty.json", "Labels.json"}) {
    entries.emplace_back(std::string("Takeout/Google Keep/") + name,
                         readFileBytes(takeout / "Takeout/Keep" / name));
  }
  writeFileBytes(data_ / "takeout.zip", makeZip(entries));
  files_.answer = (data_ / "takeout.zip").string();
  takeoutButton.clicked();
  EXPECT_FALSE(takeoutButton.get_sensitive());
  EXPECT_EQ(waitForMessage(), tr("data.importedGoogleKeep", {{"count", "2"}}));
  EXPECT_TRUE(takeoutButton.get_sensitive());
  EXPECT_EQ(blockOn(services().get<Store<DropDoc>>().allDocs()).front().area, "keep");
}

TEST_F(DataScreensTest, ExportScreenWritesTheChosenFlowsOfTheSelectedArea) {
  putFlow("f1", "work", "Первый");
  putFlow("f2", "work", "Второй");
  putFlow("f3", "work", "Третий");
  putFlow("h1", "home", "Дом");
  putDrop("d1", "work");
  putDrop("d9", "home");
  refresh();
  auto* screen = &showScreen(Gtk::make_managed<DataExportScreen>(files_.picker()));
  auto& exportButton = buttonNamed(*screen, tr("data.export.exportData"));
  EXPECT_FALSE(exportButton.get_visible());

  auto pickArea = [&](const std::string& area) {
    buttonNamed(*screen, "..  " + tr("data.export.selectArea")).clicked();
    pumpEvents();
    Gtk::Button* row = buttonWithText(*shell_, area);
    ASSERT_NE(row, nullptr);
    row->clicked();
    pumpEvents();
  };
  pickArea("work");
  auto flowSwitches = [&] {
    std::vector<std::string> titles;
    for (auto* item : widgetsOf<Gtk::CheckButton>(*screen))
      titles.push_back(item->get_label());
    return titles;
  };
  // The first two check buttons are the ZIP and storage options; the flows follow by title and not
  // in the order they were stored. The home flow is missing because work is selected.
  EXPECT_EQ(flowSwitches(), (Texts{tr("data.archiveData"), tr("data.internalStorage"), "Второй",
                                   "Первый", "Третий"}));
  EXPECT_TRUE(exportButton.get_visible());
  EXPECT_EQ(textsOf(exportButton), Texts{tr("data.export.exportData")});
  auto checks = widgetsOf<Gtk::CheckButton>(*screen);
  // Index 2 is Второй and index 4 is Третий, as the two options take 0 and 1. Two chosen flows
  // give the 2_flows part of the file name.
  checks[2]->set_active(true);
  checks[4]->set_active(true);

  exportButton.clicked();
  const std::string path = waitForMessage();
  EXPECT_TRUE(path.starts_with(exportsDir().string())) << path;
  EXPECT_TRUE(path.ends_with("-work-2_flows.json.zip")) << path;
  const std::string zip = readFileBytes(path);
  const auto reader = ZipReader::open(zip);
  ASSERT_TRUE(reader);
  const Json archive = Json::parse(*reader->read(0).bytes);
  EXPECT_EQ(archive["flows"].size(), 2u);
  // The drop d1 lies in the selected area, yet an export of chosen flows leaves it out.
  EXPECT_EQ(archive["drops"].size(), 0u);
}

TEST_F(DataScreensTest, ExportToAChosenFileAndCancelledSaveReportsAnError) {
  putDrop("d1", "work");
  refresh();
  auto* screen = &showScreen(Gtk::make_managed<DataExportScreen>(files_.picker()));
  buttonNamed(*screen, "..  " + tr("data.export.selectArea")).clicked();
  pumpEvents();
  buttonWithText(*shell_, "work")->clicked();
  pumpEvents();
  widgetsOf<Gtk::CheckButton>(*screen)[0]->set_active(false);  // plain JSON
  widgetsOf<Gtk::CheckButton>(*screen)[1]->set_active(false);  // through the chooser
  auto& exportButton = buttonNamed(*screen, tr("data.export.exportData"));

  exportButton.clicked();
  // The picker still has no answer, so the save counts as cancelled and is reported, unlike a
  // cancelled import, which stays silent.
  EXPECT_EQ(waitForMessage(), tr("app.error"));
  EXPECT_TRUE(files_.asked.back().save);
  EXPECT_TRUE(files_.asked.back().proposedName.ends_with("-work-all.json"));

  // Lets the error message leave the bar first; otherwise the next waitForMessage could return the
  // old text.
  scheduler_.advance(std::chrono::seconds(3));
  pumpEvents();
  files_.answer = (data_ / "backup.json").string();
  exportButton.clicked();
  EXPECT_EQ(waitForMessage(), *files_.answer);
  EXPECT_EQ(Json::parse(readFileBytes(*files_.answer))["drops"][0]["id"], "d1");
}

TEST_F(DataScreensTest, DownloadsScreenListsFoldersAndActsOnAFile) {
  writeFileBytes(documentsDir() / "note.md", "# note");
  auto* screen = &showScreen(Gtk::make_managed<DataDownloadsScreen>(files_.picker()));
  EXPECT_NE(std::find(textsOf(*screen).begin(), textsOf(*screen).end(), tr("data.emptyFileList")),
            textsOf(*screen).end());

  writeArchive(3, "a.json");
  // copy_file creates no folders, so the exports folder must exist by now; the test doesn't make
  // it itself. Both copies come from one file and are therefore equal byte for byte.
  std::filesystem::copy_file(data_ / "a.json", exportsDir() / "a.json");
  std::filesystem::copy_file(data_ / "a.json", exportsDir() / "b.json");
  buttonNamed(*screen, tr("data.downloads.reload")).clicked();
  pumpEvents();
  EXPECT_TRUE(buttonWithText(*screen, "a.json"));
  EXPECT_TRUE(buttonWithText(*screen, "b.json"));

  // Removing duplicates asks first, then keeps one of the two equal archives.
  buttonNamed(*screen, tr("data.removeDuplicatesAcceptDialog.title")).clicked();
  pumpEvents();
  auto& ask = dialogNamed(tr("data.removeDuplicatesAcceptDialog.title"));
  buttonWithText(ask, tr("data.removeDuplicatesAcceptDialog.buttonLabel"))->clicked();
  pumpEvents();
  EXPECT_EQ(CommonDirectory(AppDownloadsDir::exports).filesList().size(), 1u);

  // The file sheet of an export imports it.
  const std::string kept =
      CommonDirectory(AppDownloadsDir::exports).filesList()[0].path().filename().string();
  // The name was read from the folder because the test does not fix which of the two copies
  // survives.
  buttonWithText(*screen, kept)->clicked();
  pumpEvents();
  Gtk::Button* import = buttonWithText(*shell_, tr("data.importData"));
  ASSERT_NE(import, nullptr);
  import->clicked();
  EXPECT_EQ(waitForMessage(), tr("data.importedWith", {{"drops", "3"}, {"flows", "0"}}));

  // The documents folder offers no import, and deleting asks first.
  buttonNamed(*screen, tr("data.downloads.switchFolder")).clicked();
  pumpEvents();
  EXPECT_EQ(screen->dir(), AppDownloadsDir::documents);
  buttonWithText(*screen, "note.md")->clicked();
  pumpEvents();
  // A null result means the import entry is absent from the sheet, not just disabled.
  EXPECT_EQ(buttonWithText(*shell_, tr("data.importData")), nullptr);
  buttonWithText(*shell_, tr("data.deleteAcceptDialog.title"))->clicked();
  pumpEvents();
  auto& confirm = dialogNamed(tr("data.deleteAcceptDialog.title"));
  buttonWithText(confirm, tr("data.deleteAcceptDialog.buttonLabel"))->clicked();
  pumpEvents();
  EXPECT_FALSE(std::filesystem::exists(documentsDir() / "note.md"));
  EXPECT_TRUE(buttonWithText(*screen, "note.md") == nullptr);
}

}  // namespace
}  // namespace zorv::testing
