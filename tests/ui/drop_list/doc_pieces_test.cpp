/*
 * Checks the small widgets that present a document: its icons, title, preview, blurred text and
 * counts. Most tests place a widget on the page with showRoot, or build it alone, and compare the
 * shown texts or icon names as lists, so that the order is checked along with the content.
 * Settings are toggled on widgets that already exist, which proves that they follow a change
 * without being rebuilt.
 */
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ui/drop_list/drop_list_support.h"
#include "ui/screens/drop/drop_text_counts.h"
#include "ui/support/pointer_press.h"
#include "ui/widgets/blurred_text.h"
#include "ui/widgets/doc_leading_icons.h"
#include "ui/widgets/doc_preview.h"
#include "ui/widgets/doc_title.h"

namespace zorv::testing {
namespace {

using Texts = std::vector<std::string>;

// The names keep the order in which findAll meets the images: the tests read the front one as the
// kind and the back one as the state.
std::vector<std::string> iconNames(Gtk::Widget& root) {
  std::vector<std::string> names;
  for (Gtk::Image* image : findAll<Gtk::Image>(root))
    names.push_back(image->get_icon_name());
  return names;
}

// The states rank as trashed, app read-only, document read-only, editable. The flow case sets all
// three flags and still shows document-revert-symbolic; the third case sets both read-only flags
// and shows changes-prevent-symbolic.
TEST_F(PageTest, LeadingIconsShowTheKindAndTheStrongestState) {
  struct Case {
    DocType type;
    std::optional<DropType> dropType;
    bool docReadonly;
    bool trashed;
    bool appReadonly;
    std::vector<std::string> icons;
  };
  const std::vector<Case> cases = {
      {DocType::drop,
       DropType::text,
       false,
       false,
       false,
       {"text-x-generic-symbolic", "document-edit-symbolic"}},
      {DocType::drop,
       DropType::list,
       true,
       false,
       false,
       {"view-list-bullet-symbolic", "view-reveal-symbolic"}},
      {DocType::drop,
       DropType::list,
       true,
       false,
       true,
       {"view-list-bullet-symbolic", "changes-prevent-symbolic"}},
      {DocType::flow,
       std::nullopt,
       true,
       true,
       true,
       {"view-continuous-symbolic", "document-revert-symbolic"}},
      {DocType::audio,
       std::nullopt,
       false,
       false,
       true,
       {"audio-x-generic-symbolic", "changes-prevent-symbolic"}},
  };
  for (const Case& c : cases) {
    // The setting can only be flipped and carries over from one case to the next, so it is toggled
    // just when it differs from what the case wants.
    if (settings_->state().readonly != c.appReadonly)
      settings_->toggleReadOnly();
    DocLeadingIcons icons(c.type, c.dropType, c.docReadonly, c.trashed);
    EXPECT_EQ(iconNames(icons), c.icons) << c.icons.front() << " " << c.icons.back();
  }
}

TEST_F(PageTest, LeadingStateFollowsTheReadOnlyModeOutsideTheTrash) {
  // Both widgets are built before the toggle, so their icons have to change in place. The trashed
  // one keeps its icon, since the trash outranks the read-only mode.
  DocLeadingIcons editable(DocType::drop, DropType::text, false, false);
  DocLeadingIcons trashed(DocType::drop, DropType::text, false, true);
  settings_->toggleReadOnly();
  EXPECT_EQ(iconNames(editable).back(), "changes-prevent-symbolic");
  EXPECT_EQ(iconNames(trashed).back(), "document-revert-symbolic");
  settings_->toggleReadOnly();
  EXPECT_EQ(iconNames(editable).back(), "document-edit-symbolic");
}

TEST_F(PageTest, TitleIsPlainTextAndHiddenWhenEmpty) {
  showRoot([] {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*Gtk::make_managed<DocTitle>(""));
    // Read as markup, the tags would vanish from the text and the bare & would be a parse error.
    box->pack_start(*Gtk::make_managed<DocTitle>("<b>Plan</b> & more"));
    return box;
  });
  const auto titles = findAll<DocTitle>(page());
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_FALSE(titles[0]->is_visible());
  EXPECT_TRUE(titles[1]->is_visible());
  EXPECT_EQ(titles[1]->get_text(), "<b>Plan</b> & more");
  EXPECT_FALSE(titles[1]->get_use_markup());
}

TEST_F(PageTest, PreviewShowsOnlyWhatIsThere) {
  struct Case {
    DocPreview::Params params;
    Texts shown;
  };
  // An empty label or area counts as absent. Tags are joined into one text, "#idea #home". The
  // last case fixes the order on screen, which is text, tags, label, date, area and not the order
  // of the fields.
  const std::vector<Case> cases = {
      {{}, {}},
      {{.label = "", .area = ""}, {}},
      {{.text = "<i>Hello</i> &amp;"}, {"<i>Hello</i> &amp;"}},
      {{.tags = {"idea", "home"}}, {"#idea #home"}},
      {{.label = "urgent"}, {"urgent"}},
      {{.occurredOn = "2024-03-05"}, {"2024 mar 5"}},
      {{.area = "work"}, {"work"}},
      {{.text = "Body",
        .occurredOn = "2024-03-05",
        .label = "urgent",
        .area = "work",
        .tags = {"idea"}},
       {"Body", "#idea", "urgent", "2024 mar 5", "work"}},
  };
  for (const Case& c : cases) {
    showRoot([&c] { return Gtk::make_managed<DocPreview>(c.params); });
    // The preview is the root itself, so page() is cast rather than searched.
    auto& preview = dynamic_cast<DocPreview&>(page());
    EXPECT_EQ(preview.isEmpty(), c.shown.empty());
    EXPECT_EQ(preview.is_visible(), !c.shown.empty());
    EXPECT_EQ(shownTexts(preview), c.shown);
  }
}

// Screen readers get the preview as the item's description; blurred text stays unread.
TEST(DocPreviewDescription, NamesTextTagsAndLabel) {
  // Parts that are present are joined with "; ", and the label comes after the tags although it is
  // set before them.
  EXPECT_EQ(DocPreview::describe({.text = "Some text", .label = "l1", .tags = {"a", "b"}}),
            "Some text; #a #b; l1");
  // The blurred text leaves no separator behind: the result is "#a", not "; #a".
  EXPECT_EQ(DocPreview::describe({.text = "Secret", .blur = true, .tags = {"a"}}), "#a");
  EXPECT_EQ(DocPreview::describe({}), "");
}

TEST_F(PageTest, PreviewHidesTagsAndLabelsWhileTheSettingsSaySo) {
  showRoot([] {
    return Gtk::make_managed<DocPreview>(
        DocPreview::Params{.text = "Body", .label = "urgent", .tags = {"idea"}});
  });
  settings_->toggleHideTags();
  EXPECT_EQ(shownTexts(page()), (Texts{"Body", "urgent"}));
  settings_->toggleHideLabels();
  EXPECT_EQ(shownTexts(page()), (Texts{"Body"}));
  // Switching both settings back brings the texts back at their old places, the tags between body
  // and label.
  settings_->toggleHideTags();
  settings_->toggleHideLabels();
  EXPECT_EQ(shownTexts(page()), (Texts{"Body", "#idea", "urgent"}));
}

// Whether any pixel of the widget's drawing is not fully transparent.
bool paintsAnything(Gtk::Widget& widget) {
  // A new image surface starts fully transparent, so a nonzero alpha comes from the widget. The
  // surface takes the allocated size, so the widget must have been laid out before.
  const auto surface = Cairo::ImageSurface::create(
      Cairo::FORMAT_ARGB32, widget.get_allocated_width(), widget.get_allocated_height());
  gtk_widget_draw(widget.gobj(), Cairo::Context::create(surface)->cobj());
  // Cairo may hold back drawing; the flush has to come before the pixels are read directly.
  surface->flush();
  const unsigned char* data = surface->get_data();
  for (int y = 0; y < surface->get_height(); ++y) {
    for (int x = 0; x < surface->get_width(); ++x) {
      // Byte 3 of a four-byte ARGB32 pixel is its alpha on a little-endian machine. Rows are a
      // stride apart, which can be more than width * 4: with a stride of 40, pixel x = 2, y = 1
      // has its alpha at 40 + 8 + 3 = 51.
      if (data[y * surface->get_stride() + x * 4 + 3] != 0)
        return true;
    }
  }
  return false;
}

TEST_F(PageTest, BlurredTextLiesOnThePattern) {
  // A space draws no glyph, so whatever is painted is the ground.
  showRoot([] {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*Gtk::make_managed<BlurredText>(" ", false));
    box->pack_start(*Gtk::make_managed<BlurredText>(" ", true));
    return box;
  });
  const auto texts = findAll<BlurredText>(page());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_FALSE(paintsAnything(*texts[0]));
  EXPECT_TRUE(paintsAnything(*texts[1]));
}

TEST_F(PageTest, TextCountsShowDatesAndCycleThroughTheCounts) {
  DropDoc drop;
  drop.id = "d1";
  drop.createdAt = "2024-03-05 10:00:00.000Z";
  drop.updatedAt = "2025-01-02 23:59:00.000Z";
  std::string many;
  // The 600 rounds make 1,200 characters, of which 1,199 are expected to count.
  for (int i = 0; i < 600; ++i)
    many += "a ";
  struct Case {
    std::vector<Json> body;
    // Shown texts, with a comma between thousands. The first body has 15 characters in "Hello,
    // wörld 42", 7 in "second " and 4 in "line", 26 in all with ö as one. Its words are 5, as the
    // number 42 counts as one and the bold op adds "line".
    std::string characters;
    std::string words;
  };
  // Line breaks are not characters; words are runs of letters and digits.
  const std::vector<Case> cases = {
      {{Json{{"insert", "Hello, wörld 42\nsecond "}},
        Json{{"insert", "line"}, {"attributes", {{"bold", true}}}}, Json{{"insert", "\n"}}},
       "26",
       "5"},
      {textBody(many), "1,199", "600"},
      {emptyDeltaBody(), "0", "0"},
  };
  for (const Case& c : cases) {
    drop.body = c.body;
    showRoot([&drop] { return Gtk::make_managed<DropTextCounts>(drop); });
    auto* count = findAll<Gtk::Button>(page()).front();
    const auto shown = [this] { return shownTexts(page()); };
    EXPECT_EQ(shown(), (Texts{"5 mar 2024", "2 jan 2025", c.characters}));
    count->clicked();
    EXPECT_EQ(shown().back(), c.words);
    count->clicked();
    EXPECT_EQ(shown().back(), c.characters);
    // Puts the words back on show, so that the signal below has something to reset.
    count->clicked();
    gboolean handled = FALSE;
    // GTK emits popup-menu for the menu key; a handler that returns TRUE marks it as handled.
    g_signal_emit_by_name(count->gobj(), "popup-menu", &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(shown().back(), c.characters);
    // A right click, like a long press, goes back to the characters too.
    count->clicked();
    pressOn(*count, GDK_BUTTON_SECONDARY, std::chrono::milliseconds(0));
    EXPECT_EQ(shown().back(), c.characters);
  }
}

}  // namespace
}  // namespace zorv::testing
