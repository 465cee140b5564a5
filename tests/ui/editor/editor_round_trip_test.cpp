// Delta -> text buffer -> Delta: opening a drop and closing it again writes nothing, and edits of
// one part leave every other part, with what the editor does not show, as it was.
#include <gtest/gtest.h>

#include "documents/delta_document.h"
#include "ui/editor/editor_test_support.h"

namespace zorv::testing {
namespace {

class RoundTripTest : public EditorTest {};

// Cases of delta_to_html.json the editor does not support. None: every attribute and embed the
// editor does not show is carried through.
const std::vector<std::string> kExcludedCases = {};

Json concatenated(const Json& first, const Json& second) {
  Json joined = first.is_array() ? first : Json::array();
  for (const Json& op : second)
    joined.push_back(op);
  return joined;
}

TEST_F(RoundTripTest, EverySharedCaseComesBackNormalised) {
  const auto cases = deltaCases();
  ASSERT_EQ(cases.size(), 39u);
  for (const DeltaCase& c : cases) {
    if (std::find(kExcludedCases.begin(), kExcludedCases.end(), c.name) != kExcludedCases.end())
      continue;
    editor_->setDelta(c.ops);
    pumpEvents();
    EXPECT_EQ(editor_->delta().dump(), normalizeDelta(c.ops).dump()) << c.name;
    // The buffer holds the document's text: list markers are drawn, never typed into it.
    std::string inserted;
    for (const Json& op : normalizeDelta(c.ops))
      inserted += op["insert"].is_string() ? op["insert"].get<std::string>() : "";
    EXPECT_EQ(text(), inserted) << c.name;
  }
  EXPECT_TRUE(changes_.empty()) << "opening a document is no edit";
  EXPECT_FALSE(editor_->canUndo());
}

TEST_F(RoundTripTest, HandMadeCasesOfEveryCarriedKindComeBack) {
  const char* cases[] = {
      // Values of shown attributes the editor cannot show.
      R"([{"insert":"a","attributes":{"bold":false,"italic":"yes","link":""}},
          {"insert":"\n","attributes":{"header":9,"list":"dashed","indent":0}}])",
      R"([{"insert":"x","attributes":{"header":1,"code-block":true}},{"insert":"\n"}])",
      // Inline attributes on line feeds, and everything at once on the last one.
      R"([{"insert":"bold\n","attributes":{"bold":true,"color":"red"}},
          {"insert":"\n","attributes":{"bold":true,"list":"bullet","align":"center","x":[1]}}])",
      // Embeds of every kind, formatted, side by side and at line ends.
      R"([{"insert":{"image":"data:image/png;base64,AAAA"},"attributes":{"width":"50%"}},
          {"insert":{"image":"data:image/png;base64,AAAA"},"attributes":{"width":"50%"}},
          {"insert":{"video":"https://v"}},{"insert":"\n"},
          {"insert":{"divider":{"style":"dots"}},"attributes":{"link":"https://l"}},
          {"insert":"\n","attributes":{"blockquote":true}}])",
      // Text that looks like an embed or a line break to a text buffer.
      R"([{"insert":"obj \uFFFC char, cr \r here, tab\t\n"}])",
      // Nested lists, checklists and code blocks with a language.
      R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},
          {"insert":"b"},{"insert":"\n","attributes":{"indent":1,"list":"checked"}},
          {"insert":"c"},{"insert":"\n","attributes":{"indent":1,"list":"unchecked"}},
          {"insert":"code"},{"insert":"\n","attributes":{"code-block":"rust"}}])",
      // Empty lines with formats, one after another.
      R"([{"insert":"\n","attributes":{"header":2}},{"insert":"\n","attributes":{"header":2}},
          {"insert":"\n","attributes":{"list":"bullet"}}])",
  };
  for (const char* c : cases) {
    const Json ops = parseJson(c);
    editor_->setDelta(ops);
    EXPECT_EQ(editor_->delta().dump(), normalizeDelta(ops).dump()) << c;
  }
  EXPECT_TRUE(changes_.empty());
}

TEST_F(RoundTripTest, BadInputOpensAsWhatItsNormalFormHolds) {
  for (const Json& bad :
       {Json(nullptr), Json("text"), parseJson(R"([{"retain":1},5,{"insert":7}])"),
        parseJson(R"([{"insert":"no line feed"}])"), Json::array()}) {
    editor_->setDelta(bad);
    EXPECT_EQ(editor_->delta().dump(), normalizeDelta(bad).dump()) << bad.dump();
  }
  // NUL characters, which a text buffer refuses, are the one thing that comes back changed.
  Json withNul = Json::array();
  withNul.push_back({{"insert", std::string("a\0b\n", 4)}});
  editor_->setDelta(withNul);
  EXPECT_EQ(editor_->delta()[0]["insert"],
            "a\xEF\xBF\xBD"
            "b\n");
}

TEST_F(RoundTripTest, TypingAfterAnyCaseLeavesItUnchanged) {
  for (const DeltaCase& c : deltaCases()) {
    changes_.clear();
    editor_->setDelta(concatenated(c.ops, parseJson(R"([{"insert":"Tail\n"}])")));
    cursorAt(buffer()->get_char_count() - 1);  // after "Tail"
    typeText("x");
    const Json expected =
        normalizeDelta(concatenated(c.ops, parseJson(R"([{"insert":"Tailx\n"}])")));
    EXPECT_EQ(editor_->delta().dump(), expected.dump()) << c.name;
    ASSERT_EQ(changes_.size(), 1u) << c.name;
    EXPECT_EQ(changes_.back().dump(), expected.dump()) << c.name;
  }
}

TEST_F(RoundTripTest, TypingBeforeAnyCaseLeavesItUnchanged) {
  for (const DeltaCase& c : deltaCases()) {
    editor_->setDelta(concatenated(parseJson(R"([{"insert":"Head\n"}])"), c.ops));
    cursorAt(4);  // after "Head"
    typeText("y");
    const Json expected =
        normalizeDelta(concatenated(parseJson(R"([{"insert":"Heady\n"}])"), c.ops));
    EXPECT_EQ(editor_->delta().dump(), expected.dump()) << c.name;
  }
}

TEST_F(RoundTripTest, UndisplayedAttributesAndEmbedsSurviveEditsElsewhere) {
  const Json ops = parseJson(R"([
      {"insert":"Red words","attributes":{"color":"#e60000","font":"serif"}},
      {"insert":" and "},
      {"insert":{"image":"https://example.com/a.png"},"attributes":{"width":"120"}},
      {"insert":{"formula":"e=mc^2"}},
      {"insert":"\n","attributes":{"direction":"rtl","x-unknown":{"k":1}}},
      {"insert":"Second line\n"}])");
  editor_->setDelta(ops);
  // Type in the second line, delete a character there, format a word there.
  const int second = static_cast<int>(Glib::ustring("Red words and ").length()) + 2 + 1;
  cursorAt(second + 6);  // "Second| line"
  typeText("!");
  pressKey(GDK_KEY_BackSpace);
  typeText("?");
  select(second, second + 6);
  editor_->toggleInline("bold");
  const Json expected = parseJson(R"([
      {"insert":"Red words","attributes":{"color":"#e60000","font":"serif"}},
      {"insert":" and "},
      {"insert":{"image":"https://example.com/a.png"},"attributes":{"width":"120"}},
      {"insert":{"formula":"e=mc^2"}},
      {"insert":"\n","attributes":{"direction":"rtl","x-unknown":{"k":1}}},
      {"insert":"Second","attributes":{"bold":true}},
      {"insert":"? line\n"}])");
  EXPECT_EQ(editor_->delta().dump(), normalizeDelta(expected).dump());
  // Typing inside the coloured words keeps them one coloured run.
  cursorAt(3);
  typeText("d");
  EXPECT_EQ(editor_->delta()[0].dump(),
            R"({"insert":"Redd words","attributes":{"color":"#e60000","font":"serif"}})");
}

}  // namespace
}  // namespace zorv::testing
