/*
 * Opens the flow edit page by its route and the cover input on its own, and compares what they
 * show with what they store or report. Page edits are written after a delay, so tests advance the
 * fixture's scheduler by hand and then poll the store, as the write may finish later. The cover
 * tests replace the file dialog with a picker that answers from a member, and collect each text
 * the input reports. Body fields and covers hold JSON text, so a plain word appears there with
 * quotes.
 */
#include "ui/screens/flow/flow_edit_screen.h"

#include <gdkmm/pixbuf.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/translations.h"
#include "documents/config_map_utils.h"
#include "import_export/cover_image_file.h"
#include "import_export/epub_image.h"
#include "ui/flow/flow_support.h"
#include "ui/screens/drop/drop_title_field.h"
#include "ui/screens/flow/cover_image_input.h"
#include "ui/screens/flow/flow_book_form.h"
#include "ui/widgets/preview_html.h"

namespace zorv::testing {
namespace {

FlowDoc bookFlow(const std::string& id, const std::string& title, FlowBody body = {}) {
  FlowDoc flow;
  flow.id = id;
  flow.area = "work";
  flow.title = title;
  flow.body = std::move(body);
  return flow;
}

class FlowEditScreenTest : public FlowScreensTest {
 protected:
  // Null when the page has no such button, as on the page for an unknown flow.
  Gtk::Button* readonlySwitch() {
    return findNamed<Gtk::Button>(page(), tr("flow.edit.readonlySwitch"));
  }
  bool showsForm() { return !findAll<FlowBookForm>(page()).empty(); }
  // The first preview on the page, or null when there is none; tests assert it before use.
  PreviewHtml* view() {
    const auto views = findAll<PreviewHtml>(page());
    return views.empty() ? nullptr : views[0];
  }
  Gtk::Entry* bookEntry(const std::string& field) {
    return findNamed<Gtk::Entry>(page(), tr("flow.body." + field));
  }
};

TEST_F(FlowEditScreenTest, ReadOnlyShowsOnlyTheTitleAsAHeading) {
  store(bookFlow("f1", "Book of days", {{"description", R"("Long text")"}}));
  FlowDoc locked = bookFlow("f2", "Locked");
  locked.options.readonly = true;
  store(locked);

  // The user's switch.
  go("/flows/f1");
  ASSERT_TRUE(showsForm());
  ASSERT_NE(readonlySwitch(), nullptr);
  readonlySwitch()->clicked();
  settle();
  EXPECT_FALSE(showsForm());
  ASSERT_NE(view(), nullptr);
  readonlySwitch()->clicked();
  settle();
  EXPECT_TRUE(showsForm());

  // The flow's own option locks the switch.
  go("/flows/f2");
  EXPECT_FALSE(showsForm());
  EXPECT_FALSE(readonlySwitch()->get_sensitive());

  // So does the app's setting, and the view holds the title alone, as a heading.
  settings_->toggleReadOnly();
  // This flow has no read-only option of its own, so the app's setting alone must account for the
  // locked view.
  go("/flows/f1");
  EXPECT_FALSE(showsForm());
  EXPECT_TRUE(findAll<DropTitleField>(page()).empty());
  ASSERT_NE(view(), nullptr);
  const auto buffer = view()->textView().get_buffer();
  // Compares the whole buffer, which proves that the stored description is left out.
  EXPECT_EQ(std::string(buffer->get_text()), "Book of days");
  // A heading is recognised by a tag on the first character that scales the text above its normal
  // size.
  bool heading = false;
  for (const auto& tag : buffer->begin().get_tags())
    heading = heading || tag->property_scale().get_value() > 1.0;
  EXPECT_TRUE(heading);
  EXPECT_FALSE(readonlySwitch()->get_sensitive());
  // clicked() emits the signal even on an insensitive button, so this tests the screen's response
  // and not just the greyed-out look.
  readonlySwitch()->clicked();
  settle();
  EXPECT_FALSE(showsForm());
}

TEST_F(FlowEditScreenTest, TwoBookFieldsChangedWithinTheDelayAreWrittenOnce) {
  store(bookFlow("f1", "Book", {{"title", R"("A")"}, {"identifier", R"("B")"}}));
  int writes = 0;
  // Counts from before the page opens, so opening it must not write either.
  const auto counting =
      flows().database().listen(flows().name(), [&writes](const ChangeBatch&) { ++writes; });
  go("/flows/f1");
  ASSERT_NE(bookEntry("title"), nullptr);
  EXPECT_EQ(bookEntry("title")->get_text(), "A");

  bookEntry("title")->set_text("Tom \"T\"");
  // The second edit restarts the delay. It comes at 200 ms, nothing is written at 499, and the
  // write falls due at 500, which is 300 after the second edit. Counted from the first edit it
  // would have come at 300.
  scheduler_.advance(std::chrono::milliseconds(200));
  bookEntry("identifier")->set_text("urn:isbn:1");
  scheduler_.advance(std::chrono::milliseconds(299));
  // Lets pending work finish, so a count of 0 cannot mean a write still on its way.
  settle();
  EXPECT_EQ(writes, 0);
  scheduler_.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(waitUntil([&writes] { return writes > 0; }));
  // Gives a possible second write time to arrive before the exact count is checked.
  settle();
  EXPECT_EQ(writes, 1);
  const FlowDoc stored = storedFlow("f1");
  EXPECT_EQ(stored.body,
            (FlowBody{{"title", R"("Tom \"T\"")"}, {"identifier", R"("urn:isbn:1")"}}));
  // The body's title field and the flow's own title are separate, so editing one leaves the other.
  EXPECT_EQ(stored.title, "Book");
}

TEST_F(FlowEditScreenTest, ANewFlowIsStoredAtOnceAndTakesTheTypedTitle) {
  go("/flows/new");
  // The scheduler is not advanced here, so the new flow must get its id without the delay that
  // edits have.
  ASSERT_TRUE(waitUntil([this] { return !editor().latest().id.empty(); }));
  const std::string id = editor().latest().id;
  EXPECT_EQ(storedFlow(id).title, "");
  EXPECT_TRUE(storedFlow(id).body.empty());
  settle();
  auto fields = findAll<DropTitleField>(page());
  // Fatal, because the next line uses the first element.
  ASSERT_EQ(fields.size(), 1u);
  fields[0]->set_text("Summer");
  scheduler_.advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(waitUntil([&] { return storedFlow(id).title == "Summer"; }));
}

TEST_F(FlowEditScreenTest, AnUnknownFlowShowsNotFoundAndEditsNothing) {
  store(bookFlow("f1", "Kept"));
  go("/flows/f1");
  // Coming from an existing flow shows that its form and switch do not stay behind.
  go("/flows/missing");
  EXPECT_TRUE(showsText(page(), tr("app.elementNotFound")));
  EXPECT_FALSE(showsForm());
  EXPECT_EQ(readonlySwitch(), nullptr);
}

TEST_F(FlowEditScreenTest, TheLanguageIsChosenFromTheInterfaceLanguages) {
  store(bookFlow("f1", "Book", {{"language", R"("ru")"}}));
  go("/flows/f1");
  auto* language = findNamed<Gtk::ComboBoxText>(page(), tr("flow.body.language"));
  ASSERT_NE(language, nullptr);
  // The list's ids are bare codes, while the body holds the same code as quoted JSON.
  EXPECT_EQ(language->get_active_id(), "ru");
  language->set_active_id("en");
  scheduler_.advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(waitUntil([this] {
    // The whole body is compared, so the change must not add other fields.
    return storedFlow("f1").body == FlowBody{{"language", R"("en")"}};
  }));
}

// Picks files from a list, one per request.
class CoverImageTest : public FlowScreensTest {
 protected:
  // Each call makes a new input and points input_ at it, so choose works on the latest one. An
  // earlier input stays in the overlay.
  CoverImageInput& show(const std::string& stored) {
    input_ = Gtk::make_managed<CoverImageInput>(CoverImageInput::Params{
        .stored = stored,
        .label = "cover",
        .onChanged = [this](const std::string& text) { changes_.push_back(text); },
        .picker = [this](const FilePickRequest&, FilePicked picked) { picked(next_); },
    });
    shell_->add_overlay(*input_);
    input_->show();
    pumpEvents();
    return *input_;
  }
  // The picker answers during the click with whatever next_ holds, so it is set first. nullopt
  // stands for a cancelled dialog.
  void choose(std::optional<std::string> file) {
    next_ = std::move(file);
    findNamed<Gtk::Button>(*input_, tr("flow.cover.choose"))->clicked();
    pumpEvents();
  }
  std::string pngFile() {
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 40, 60);
    pixbuf->fill(0x3366ccff);
    // The name is not ASCII, so the path has to survive the picker and the reading of the file as
    // UTF-8.
    const std::string path = (dir_.path() / "обложка.png").string();
    pixbuf->save(path, "png");
    return path;
  }

  CoverImageInput* input_ = nullptr;
  std::optional<std::string> next_;
  std::vector<std::string> changes_;
};

TEST_F(CoverImageTest, AChosenImageIsStoredAsADataUriAndShown) {
  auto& input = show("");
  EXPECT_FALSE(input.showsImage());
  EXPECT_EQ(findNamed<Gtk::Button>(input, tr("flow.cover.remove")), nullptr);
  choose(pngFile());
  ASSERT_EQ(changes_.size(), 1u);
  // The reported text is JSON, so it is unpacked before the URI inside can be examined.
  const auto uri = ConfigMapUtils::parseString(changes_[0]);
  ASSERT_TRUE(uri);
  EXPECT_TRUE(uri->starts_with("data:image/png;base64,"));
  // The URI must also be accepted as an image, which the prefix alone would not show.
  EXPECT_TRUE(epubImageFromDataUri(*uri));
  EXPECT_TRUE(input.showsImage());

  findNamed<Gtk::Button>(input, tr("flow.cover.remove"))->clicked();
  pumpEvents();
  // Removing reports a JSON empty string, two quote characters, and not an empty text.
  EXPECT_EQ(changes_.back(), R"("")");
  EXPECT_FALSE(input.showsImage());

  // A stored cover is shown when the input opens.
  auto& again = show(changes_[0]);
  EXPECT_TRUE(again.showsImage());
}

TEST_F(CoverImageTest, FilesThatAreNoSmallImageChangeNothing) {
  auto& input = show("");
  const std::string large = (dir_.path() / "large.gif").string();
  // Six bytes of signature plus kMaxCoverBytes of filler put the file six bytes over that size.
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // chosen.
  std::ofstream(large, std::ios::binary) << "GIF89a" << std::string(kMaxCoverBytes, 'x');
  const std::string text = (dir_.path() / "notes.png").string();
  // Has the name of an image but not the content, so the extension must not decide.
  std::ofstream(text) << "just text";
  choose(large);
  choose(text);
  choose((dir_.path() / "missing.png").string());
  choose(std::nullopt);  // cancelled
  // A refused file must not report an empty text either, as that could overwrite a stored cover.
  EXPECT_TRUE(changes_.empty());
  EXPECT_FALSE(input.showsImage());
}

}  // namespace
}  // namespace zorv::testing
