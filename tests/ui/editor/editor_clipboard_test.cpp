// Copy, cut and paste through the desktop clipboard: HTML in and out, plain text on request.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>

#include "documents/delta_document.h"
#include "ui/editor/editor_test_support.h"

namespace zorv::testing {
namespace {

// Drives copy, cut and paste with key presses against the default clipboard. That clipboard
// outlives a single test, so every test fills it before reading from it.
class ClipboardTest : public EditorTest {
 protected:
  // Only the expected side is normalised here: the editor has to return the normal form by itself.
  void expectDelta(const char* expected) {
    EXPECT_EQ(editor_->delta().dump(), normalizeDelta(parseJson(expected)).dump());
  }
  // An empty string means either that the target is not offered or that its data is empty.
  static std::string clipboardTarget(const char* target) {
    const Gtk::SelectionData data = Gtk::Clipboard::get()->wait_for_contents(target);
    return data.get_length() > 0 ? data.get_data_as_string() : std::string();
  }
  // The clipboard as another application fills it: `rich` for the target, `text` as text.
  static void offer(std::string text, std::string rich, std::string target = "text/html") {
    // GTK calls the first lambda later, whenever someone asks for the data, so it must own its
    // strings. `target` is copied rather than moved because the target list in the same call reads
    // it too, and the order of evaluation is not fixed.
    Gtk::Clipboard::get()->set(
        {Gtk::TargetEntry(target), Gtk::TargetEntry("UTF8_STRING")},
        [rich = std::move(rich), text = std::move(text), target](Gtk::SelectionData& data, guint) {
          if (data.get_target() == target)
            data.set(target, 8, reinterpret_cast<const guint8*>(rich.data()),
                     static_cast<int>(rich.size()));
          else
            data.set_text(text);
        },
        [] {});
    pumpEvents();
  }
  void press(guint keyval, GdkModifierType modifiers) {
    pressKey(keyval, modifiers);
    pumpEvents();
  }
};

// Takes 30 buffer positions, the image counting as one: "Title" with its line feed fills 0 to 5,
// "a " 6 and 7, "bold" 8 to 11.
constexpr const char* kLines =
    R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":3}},
        {"insert":"a "},{"insert":"bold","attributes":{"bold":true}},
        {"insert":" link","attributes":{"link":"https://example.org/"}},
        {"insert":{"image":"p.png"},"attributes":{"width":"9"}},
        {"insert":"red","attributes":{"color":"#ff0000"}},{"insert":"\n"},
        {"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},
        {"insert":"two"},{"insert":"\n","attributes":{"indent":1,"list":"checked"}}])";

TEST_F(ClipboardTest, CopyThenPasteKeepsEveryFormatAsOneUndoStep) {
  Json document = parseJson(kLines);
  // The extra empty line gives the cursor a place behind the last item, so the selection can
  // include that item's line feed, which carries its list format.
  document.push_back({{"insert", "\n"}});
  editor_->setDelta(document);
  const int end = buffer()->get_char_count() - 1;  // before the empty last line
  select(0, end);
  press(GDK_KEY_c, GDK_CONTROL_MASK);
  const std::string html = clipboardTarget("text/html");
  EXPECT_NE(html.find("<h3>Title</h3>"), std::string::npos) << html;
  // The image leaves no character in the plain text: "link" is followed directly by "red".
  EXPECT_EQ(clipboardTarget("UTF8_STRING"), "Title\na bold linkred\none\ntwo\n");

  cursorAt(end);
  press(GDK_KEY_v, GDK_CONTROL_MASK);
  Json twice = parseJson(kLines);
  for (const Json& op : parseJson(kLines))
    twice.push_back(op);
  // The pasted copy goes in before the empty line, which therefore still comes last.
  twice.push_back({{"insert", "\n"}});
  EXPECT_EQ(editor_->delta().dump(), normalizeDelta(twice).dump());
  // The cursor ends up behind the pasted text: 30 positions before it and 30 pasted give 60.
  EXPECT_EQ(buffer()->get_iter_at_mark(buffer()->get_insert()).get_offset(), 2 * end);
  editor_->undo();
  EXPECT_EQ(editor_->delta().dump(), normalizeDelta(document).dump());
}

TEST_F(ClipboardTest, CutRemovesTheSelectionAndPastingPutsItBack) {
  editor_->setDelta(parseJson(kLines));
  // "Title", its line feed and "a " take eight positions, so 8 to 12 is exactly "bold".
  select(8, 12);
  press(GDK_KEY_x, GDK_CONTROL_MASK);
  expectDelta(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":3}},
        {"insert":"a "},{"insert":" link","attributes":{"link":"https://example.org/"}},
        {"insert":{"image":"p.png"},"attributes":{"width":"9"}},
        {"insert":"red","attributes":{"color":"#ff0000"}},{"insert":"\n"},{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},
        {"insert":"two"},{"insert":"\n","attributes":{"indent":1,"list":"checked"}}])");
  EXPECT_EQ(clipboardTarget("UTF8_STRING"), "bold");
  // The cut leaves the cursor where the word was, so pasting there restores the document, bold
  // included.
  press(GDK_KEY_v, GDK_CONTROL_MASK);
  expectDelta(kLines);
}

TEST_F(ClipboardTest, BrowserHtmlReplacesTheSelectionAndCtrlShiftVPastesItsText) {
  editor_->setDelta(parseJson(R"([{"insert":"keep THIS end\n"}])"));
  // The two forms hold different words, so the result shows which one was pasted.
  offer("plain text",
        "<meta charset='utf-8'><b>Жирный</b> <a href=\"javascript:x\">no link</a>"
        "<script>evil()</script>");
  // Positions 5 to 9 hold "THIS". The paste keeps the bold, but reduces the javascript link to its
  // text and leaves out the script with its content.
  select(5, 9);
  press(GDK_KEY_v, GDK_CONTROL_MASK);
  expectDelta(R"([{"insert":"keep "},{"insert":"Жирный","attributes":{"bold":true}},
                  {"insert":" no link end\n"}])");
  cursorAt(0);
  // The same offer is still on the clipboard; with Shift held its text form is taken instead.
  press(GDK_KEY_v, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  expectDelta(R"([{"insert":"plain textkeep "},{"insert":"Жирный","attributes":{"bold":true}},
                  {"insert":" no link end\n"}])");
  // HTML without any text falls back to the plain text.
  offer("picture", "<img src=\"x.png\">");
  cursorAt(0);
  press(GDK_KEY_v, GDK_CONTROL_MASK);
  // "picture" has 7 characters and the earlier "plain text" 10, hence 17.
  EXPECT_EQ(text().substr(0, 17), "pictureplain text");
  // So does Delta data that is not JSON.
  offer("x", "[{\"insert\":", "application/x-zorvapp-delta+json");
  cursorAt(0);
  press(GDK_KEY_v, GDK_CONTROL_MASK);
  // One character from the fallback text plus the 7 of "picture" make 8.
  EXPECT_EQ(text().substr(0, 8), "xpicture");
}

}  // namespace
}  // namespace zorv::testing
