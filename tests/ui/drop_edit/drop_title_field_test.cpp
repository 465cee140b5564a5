/*
 * Pastes text of several lines into the title field of a new drop and checks that a single line is
 * shown and stored.
 */
#include "ui/screens/drop/drop_title_field.h"

#include <gtkmm/clipboard.h>

#include <string>

#include "ui/drop_edit/drop_edit_support.h"

namespace zorv::testing {
namespace {

class DropTitleFieldTest : public DropScreensTest {
 protected:
  DropTitleField& titleField() { return *findAll<DropTitleField>(page()).at(0); }
};

TEST_F(DropTitleFieldTest, APasteOfSeveralLinesShowsAndStoresOneLine) {
  go("/drops/new?type=text");
  const std::string id = editor().state().id;
  DropTitleField& field = titleField();
  field.set_text("Plan: ");
  field.set_position(-1);

  auto clipboard = Gtk::Clipboard::get();
  // The pair \r\n gives one space, not two; the tab and U+2028 give one each.
  clipboard->set_text("Line one\nline two\r\nthree\tfour\u2028end");
  field.paste_clipboard();
  const std::string expected = "Plan: Line one line two three four end";
  // The paste arrives through the main loop, so events are pumped until the text fits, at most 100
  // times.
  for (int i = 0; i < 100 && field.get_text() != expected; ++i)
    pumpEvents();

  EXPECT_EQ(field.get_text(), expected);
  // The cursor stands after the pasted text, so typing goes on from there.
  EXPECT_EQ(field.get_position(), field.get_text_length());
  go("/");
  EXPECT_EQ(stored(id).title, expected);
}

}  // namespace
}  // namespace zorv::testing
