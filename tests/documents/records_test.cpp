/*
 * Checks how the stored records are read from JSON, written back and copied with changes, together
 * with the type names and book field definitions they rely on. Reading fills in defaults for
 * missing or null fields, tolerates some wrong kinds and throws TypeError for others, so the cases
 * map out which is which. Writing is compared as text, which fixes the key order. The copyWith
 * cases run under a manual clock because each copy stamps updatedAt with the current time.
 * FlowBodyMap is the last step for a flow: it decodes the texts that its body stores.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/deleted_doc.h"
#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/epub_fields.h"
#include "documents/flow_body_map.h"
#include "documents/flow_doc.h"
#include "documents/json.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"
#include "runtime/manual_scheduler.h"

namespace zorv {
namespace {

Json parse(const std::string& text) {
  return Json::parse(text);
}

DropDoc readDrop(const std::string& text) {
  return DropDoc::fromJson(parse(text));
}
FlowDoc readFlow(const std::string& text) {
  return FlowDoc::fromJson(parse(text));
}

// Every field set, keys in the written order, values already normalised.
constexpr const char* kFullDrop =
    R"({"id":"0VqGbZ3Kx-abc","area":"work","title":"Plan","createdAt":"2025-03-01 10:20:30.123Z",)"
    R"("updatedAt":"2025-03-01 10:20:30.123456Z","deletedAt":"2025-03-02 08:00:00.000Z",)"
    R"("tags":["idea","work"],"options":{"readonly":true,"blur":false,"hideTitle":true},)"
    R"("occurredOn":"2025-03-01","label":"L","body":[{"insert":"Hi","attributes":{"bold":true}},)"
    R"({"insert":"\n"}],"flows":{"f2":"2025-03-02 00:00:00.000Z","f1":""},"type":"list",)"
    R"("readIn":["work","home"]})";

// The body values are themselves JSON texts kept in strings: the title is stored with its quotes
// and the authors as the text of an array. Reading and writing the record leaves them encoded.
constexpr const char* kFullFlow =
    R"({"id":"0VqGbZ3Kx-def","area":"area","title":"Book","createdAt":"2025-03-01 10:20:30.123Z",)"
    R"("updatedAt":"2025-03-01 10:20:30.123Z","deletedAt":null,"tags":[],)"
    R"("options":{"readonly":false,"blur":true,"hideTitle":false},"occurredOn":null,"label":null,)"
    R"("body":{"title":"\"T\"","authors":"[\"A\"]","navigationInSpine":"true"}})";

TEST(DropDocTest, ReadsEmptyAndAllNullObjectsWithDefaults) {
  const DropDoc drop = readDrop("{}");
  EXPECT_EQ(drop.id, "");
  EXPECT_EQ(drop.title, "");
  EXPECT_EQ(drop.createdAt, "");
  EXPECT_EQ(drop.updatedAt, "");
  EXPECT_EQ(drop.area, "area");
  EXPECT_TRUE(drop.tags.empty());
  EXPECT_EQ(drop.options, DocOptions{});
  EXPECT_EQ(drop.occurredOn, std::nullopt);
  EXPECT_EQ(drop.label, std::nullopt);
  EXPECT_EQ(drop.deletedAt, std::nullopt);
  // The default body is not empty: it is one line end, which is also what a null body gives.
  EXPECT_EQ(Json(drop.body).dump(), R"([{"insert":"\n"}])");
  EXPECT_TRUE(drop.flows.empty());
  EXPECT_EQ(drop.type, DropType::text);
  EXPECT_TRUE(drop.readIn.empty());

  EXPECT_EQ(readDrop(R"({"id":null,"area":null,"title":null,"createdAt":null,"updatedAt":null,
      "deletedAt":null,"tags":null,"options":null,"occurredOn":null,"label":null,"body":null,
      "flows":null,"type":null,"readIn":null})"),
            drop);
  // Each option falls back by itself, so a null or missing one does not reset the others.
  EXPECT_EQ(readDrop(R"({"options":{"readonly":null,"blur":true}})").options,
            (DocOptions{.readonly = false, .blur = true, .hideTitle = false}));
}

TEST(DropDocTest, WritesKeysInOrderAndRoundTrips) {
  // An exact match also shows that flows keep their written order, f2 before f1, and that the
  // six-digit fraction in updatedAt is not cut to three digits.
  EXPECT_EQ(readDrop(kFullDrop).toJson().dump(), kFullDrop);
  EXPECT_EQ(readDrop("{}").toJson().dump(),
            R"({"id":"","area":"area","title":"","createdAt":"","updatedAt":"","deletedAt":null,)"
            R"("tags":[],"options":{"readonly":false,"blur":false,"hideTitle":false},)"
            R"("occurredOn":null,"label":null,"body":[{"insert":"\n"}],"flows":{},"type":"text",)"
            R"("readIn":[]})");
}

TEST(DropDocTest, NormalisesTagsIntoSortedSet) {
  // " Big  Idea " loses its outer spaces, is lower-cased and has its two inner spaces turned into
  // one underscore. It then equals "big_idea", so three inputs leave two tags.
  EXPECT_EQ(readDrop(R"({"tags":[" Big  Idea ","big_idea","Alpha"]})").tags,
            (TextSet{"alpha", "big_idea"}));
  // Tags that are not an array are read as no tags instead of failing.
  EXPECT_TRUE(readDrop(R"({"tags":"idea"})").tags.empty());
}

TEST(DropDocTest, ReadsTypeByExactName) {
  struct Case {
    const char* json;
    DropType expected;
  };
  // An unknown or differently cased name falls back to text. That holds for text values only: a
  // number or an array as the type is a TypeError, as the wrong-kind cases show.
  const std::vector<Case> cases = {
      {R"({"type":"list"})", DropType::list}, {R"({"type":"text"})", DropType::text},
      {R"({"type":"note"})", DropType::text}, {R"({"type":"List"})", DropType::text},
      {R"({"type":null})", DropType::text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(readDrop(c.json).type, c.expected);
  }
}

TEST(DropDocTest, ReadsBodyFlowsAndReadingList) {
  const DropDoc drop = readDrop(
      R"({"body":[{"check":true,"text":"x"}],"flows":{"f1":"2025-01-01 00:00:00.000Z","f2":null,"f0":5},)"
      R"("readIn":["a",null,"",5]})");
  EXPECT_EQ(Json(drop.body).dump(), R"([{"check":true,"text":"x"}])");
  // A null flow value becomes empty text and keeps its key, and the number 5 becomes "5".
  EXPECT_EQ(drop.flows, (DropFlows{{"f1", "2025-01-01 00:00:00.000Z"}, {"f2", ""}, {"f0", "5"}}));
  // The reading list treats null differently: null and empty entries are left out, so four entries
  // give two.
  EXPECT_EQ(drop.readIn, (std::vector<std::string>{"a", "5"}));

  // An empty array is a body of its own; anything but an array is the empty document.
  EXPECT_TRUE(readDrop(R"({"body":[]})").body.empty());
  EXPECT_EQ(readDrop(R"({"body":{"insert":"x"}})").body, emptyDeltaBody());
  // The wrong container for flows or readIn reads as empty, with no error.
  EXPECT_TRUE(readDrop(R"({"flows":["f1"],"readIn":"a"})").flows.empty());
  EXPECT_TRUE(readDrop(R"({"readIn":{"a":"b"}})").readIn.empty());
}

TEST(DropDocTest, WrongKindsAreTypeErrors) {
  // These kinds are refused, unlike a wrong container for tags, flows, readIn or the body, which
  // reads as a default. For the body the line runs between container and content: an object in
  // place of the array gives the empty document, but an array with an item that is not an object
  // throws.
  const std::vector<std::string> cases = {
      R"({"id":5})",
      R"({"title":true})",
      R"({"createdAt":[]})",
      R"({"updatedAt":{}})",
      R"({"area":1})",
      R"({"deletedAt":1})",
      R"({"occurredOn":false})",
      R"({"label":[]})",
      R"({"options":[]})",
      R"({"options":"x"})",
      R"({"options":{"readonly":"yes"}})",
      R"({"options":{"blur":1}})",
      R"({"options":{"hideTitle":"true"}})",
      R"({"body":[1]})",
      R"({"body":[{"insert":"a"},"b"]})",
      R"({"type":5})",
      R"({"type":["list"]})",
      "[]",
      "null",
      R"("drop")",
  };
  for (const auto& json : cases) {
    SCOPED_TRACE(json);
    EXPECT_THROW(readDrop(json), TypeError);
  }
}

TEST(FlowDocTest, KeepsOnlyBookFieldsInFieldOrder) {
  const FlowDoc flow =
      readFlow(R"({"body":{"navigationInSpine":true,"extra":"x","language":"\"ru\"","title":"T",)"
               R"("authors":null,"identifier":5}})");
  // Input order does not matter: title comes first here although it was read fourth. The unknown
  // "extra" and the null authors are dropped, while true and 5 become the texts "true" and "5".
  // The title stays a bare T, since reading does not check that a value is encoded.
  EXPECT_EQ(flow.body, (FlowBody{{"title", "T"},
                                 {"language", "\"ru\""},
                                 {"identifier", "5"},
                                 {"navigationInSpine", "true"}}));
  EXPECT_TRUE(readFlow("{}").body.empty());
  EXPECT_TRUE(readFlow(R"({"body":null})").body.empty());
}

TEST(FlowDocTest, WritesKeysInOrderAndRoundTrips) {
  EXPECT_EQ(readFlow(kFullFlow).toJson().dump(), kFullFlow);
  FlowDoc withNull = readFlow("{}");
  // A null field is dropped when read, but one set in memory is written out as null.
  withNull.body.set("title", std::nullopt);
  EXPECT_EQ(withNull.toJson()["body"].dump(), R"({"title":null})");
}

TEST(FlowDocTest, WrongKindsAreTypeErrors) {
  // A flow body of the wrong kind throws, where a drop body of the wrong kind falls back to the
  // empty document.
  for (const std::string json : {R"({"body":[]})", R"({"body":"title"})", R"({"title":1})", "[]"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(readFlow(json), TypeError);
  }
}

class CopyWithTest : public testing::Test {
 protected:
  static constexpr std::int64_t kNow = 1743508800000789;  // 2025-04-01 12:00:00.000789Z

  // Must be declared before scope_, which is built from it. Members are destroyed in reverse
  // order, so the scope ends while the scheduler still exists.
  ManualScheduler scheduler_{kNow};
  ScopedScheduler scope_{scheduler_};
  const DropDoc drop_ = readDrop(kFullDrop);
  const FlowDoc flow_ = readFlow(kFullFlow);
};

TEST_F(CopyWithTest, WithoutInputsOnlyStampsUpdatedAt) {
  const DropDoc copy = drop_.copyWith({});
  EXPECT_EQ(copy.updatedAt, formatTimestamp(kNow));
  EXPECT_NE(copy.updatedAt, drop_.updatedAt);
  // Taking only updatedAt from the copy and then comparing whole records shows that no other field
  // changed.
  DropDoc expected = drop_;
  expected.updatedAt = copy.updatedAt;
  EXPECT_EQ(copy, expected);

  EXPECT_EQ(flow_.copyWith({}).updatedAt, formatTimestamp(kNow));
}

TEST_F(CopyWithTest, EmptyTextClearsDeletedAtAndOccurredOn) {
  // Leaving an input out means keep the old value, so empty text is the way to ask for no value.
  // Both fields are set in kFullDrop, which makes the clearing visible.
  const DropDoc restored = drop_.copyWith({.deletedAt = "", .occurredOn = ""});
  EXPECT_EQ(restored.deletedAt, std::nullopt);
  EXPECT_EQ(restored.occurredOn, std::nullopt);

  const DropDoc trashed = restored.copyWith({.deletedAt = "2025-04-01 00:00:00.000Z"});
  EXPECT_EQ(trashed.deletedAt, "2025-04-01 00:00:00.000Z");
  EXPECT_EQ(restored.copyWith({.occurredOn = "2025-04-01"}).occurredOn, "2025-04-01");

  const FlowDoc flow = flow_.copyWith({.deletedAt = "2025-04-01 00:00:00.000Z"});
  EXPECT_EQ(flow.deletedAt, "2025-04-01 00:00:00.000Z");
  EXPECT_EQ(flow.copyWith({.deletedAt = ""}).deletedAt, std::nullopt);
}

TEST_F(CopyWithTest, TakesGivenInputsAndKeepsIdentity) {
  const DocOptions options{.readonly = false, .blur = true, .hideTitle = false};
  // Designated initialisers must follow the order in which the fields are declared, so a new input
  // has to be put in its declared place. The empty readIn is a given value and replaces the old
  // list; it is not taken as left out.
  const DropDoc copy = drop_.copyWith({.area = "home",
                                       .body = std::vector<Json>{Json{{"check", true}}},
                                       .flows = DropFlows{{"f9", "x"}},
                                       .options = options,
                                       .readIn = std::vector<std::string>{},
                                       .tags = TextSet{"b", "a"},
                                       .title = "New"});
  EXPECT_EQ(copy.area, "home");
  EXPECT_EQ(Json(copy.body).dump(), R"([{"check":true}])");
  EXPECT_EQ(copy.flows, (DropFlows{{"f9", "x"}}));
  EXPECT_EQ(copy.options, options);
  EXPECT_TRUE(copy.readIn.empty());
  EXPECT_EQ(copy.tags, (TextSet{"b", "a"}));
  EXPECT_EQ(copy.title, "New");
  EXPECT_EQ(copy.id, drop_.id);
  EXPECT_EQ(copy.createdAt, drop_.createdAt);
  EXPECT_EQ(copy.label, drop_.label);
  EXPECT_EQ(copy.type, DropType::list);
  EXPECT_EQ(copy.deletedAt, drop_.deletedAt);
  EXPECT_EQ(copy.occurredOn, drop_.occurredOn);

  const FlowDoc flow = flow_.copyWith({.body = FlowBody{{"title", "\"U\""}}, .title = "B2"});
  EXPECT_EQ(flow.body, (FlowBody{{"title", "\"U\""}}));
  EXPECT_EQ(flow.title, "B2");
  EXPECT_EQ(flow.id, flow_.id);
  EXPECT_EQ(flow.options, flow_.options);
}

TEST_F(CopyWithTest, TitlesAreOneLineOnEveryWayIn) {
  // "\r\n" counts as one break and gives one space, not two, and the tab gives another.
  EXPECT_EQ(drop_.copyWith({.title = "one\r\ntwo\tthree"}).title, "one two three");
  EXPECT_EQ(flow_.copyWith({.title = "Book\nPart\u2028two"}).title, "Book Part two");
  // The control character at the end becomes a space that is not trimmed, so the title ends in a
  // space. Both records apply this when reading, not only in copyWith.
  const Json record = {{"id", "d1"}, {"title", "from\nelsewhere\x01"}};
  EXPECT_EQ(DropDoc::fromJson(record).title, "from elsewhere ");
  EXPECT_EQ(FlowDoc::fromJson(record).toJson()["title"], "from elsewhere ");
}

TEST(DeletedDocTest, ReadsMissingIdAndTimeAsNullText) {
  const DeletedDoc empty = DeletedDoc::fromJson(Json::object());
  // A missing id or time becomes the four-letter text "null", not an empty or absent value, while
  // modified stays a real null. Code that looks for a missing id must compare with that text.
  EXPECT_EQ(empty, (DeletedDoc{.id = "null", .deletedAt = "null", .modified = std::nullopt}));
  EXPECT_EQ(empty.toJson().dump(), R"({"id":"null","deletedAt":"null","modified":null})");

  const DeletedDoc read = DeletedDoc::fromJson(
      parse(R"({"id":5,"deletedAt":"2025-03-01 10:20:30.123Z","modified":"m"})"));
  EXPECT_EQ(read,
            (DeletedDoc{.id = "5", .deletedAt = "2025-03-01 10:20:30.123Z", .modified = "m"}));
  EXPECT_EQ(DeletedDoc::fromJson(read.toJson()), read);

  // A numeric id is turned into text, as the 5 above, but a numeric modified is refused.
  EXPECT_THROW(DeletedDoc::fromJson(parse(R"({"modified":1})")), TypeError);
  EXPECT_THROW(DeletedDoc::fromJson(parse("[]")), TypeError);
}

TEST(DocEnumsTest, ReadsDocTypeByExactName) {
  EXPECT_EQ(docTypeFromName("drop"), DocType::drop);
  EXPECT_EQ(docTypeFromName("flow"), DocType::flow);
  EXPECT_EQ(docTypeFromName("audio"), DocType::audio);
  // "auth" is a name of DocInnerType, not of DocType, so it is not found here. Unlike the drop
  // type, an unknown name gives no value instead of a default.
  for (const char* name : {"Drop", "", "drops", "auth"}) {
    EXPECT_EQ(docTypeFromName(name), std::nullopt) << name;
  }
  EXPECT_EQ(docInnerTypeName(DocInnerType::auth), "auth");
  EXPECT_EQ(docInnerTypeName(DocInnerType::sync), "sync");
}

TEST(EpubFieldsTest, DefinesTheBookFieldsInOrder) {
  const std::vector<std::pair<std::string, ConfigMapTypes>> expected = {
      {"title", ConfigMapTypes::string},           {"authors", ConfigMapTypes::strings},
      {"language", ConfigMapTypes::select},        {"description", ConfigMapTypes::multiline},
      {"identifier", ConfigMapTypes::string},      {"navigationInSpine", ConfigMapTypes::boolean},
      {"navigationTitle", ConfigMapTypes::string}, {"cssContent", ConfigMapTypes::multiline},
      {"coverImage", ConfigMapTypes::multiline},
  };
  std::vector<std::pair<std::string, ConfigMapTypes>> actual;
  for (const auto& field : epubFields()) {
    actual.emplace_back(field.name, field.type);
    // Choices belong to select fields alone, and each select field must have them.
    EXPECT_EQ(field.options.has_value(), field.type == ConfigMapTypes::select) << field.name;
  }
  EXPECT_EQ(actual, expected);
  // Index 2 is language, the one select field, so this line depends on the order checked above.
  EXPECT_EQ(epubFields()[2].options, (ConfigMapOptions{{"en", "English"}, {"ru", "Russian"}}));
}

TEST(FlowBodyMapTest, DecodesEachFieldFromItsOwnKey) {
  // Each field holds a different value, so a getter that reads another field's key would show up.
  // The stored texts are decoded as JSON: the outer quotes of the title go and its escaped ones
  // become plain.
  const FlowBodyMap map(FlowBody{{"title", R"("Tom \"T\"")"},
                                 {"authors", R"(["A","B"])"},
                                 {"language", R"("ru")"},
                                 {"description", R"("d")"},
                                 {"identifier", R"("i")"},
                                 {"navigationInSpine", "true"},
                                 {"navigationTitle", R"("n")"},
                                 {"cssContent", R"("c")"},
                                 {"coverImage", R"("img")"}});
  EXPECT_EQ(map.title(), R"(Tom "T")");
  EXPECT_EQ(map.authors(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(map.language(), "ru");
  EXPECT_EQ(map.description(), "d");
  EXPECT_EQ(map.identifier(), "i");
  EXPECT_TRUE(map.navigationInSpine());
  EXPECT_EQ(map.navigationTitle(), "n");
  EXPECT_EQ(map.cssContent(), "c");
  EXPECT_EQ(map.coverImage(), "img");
}

TEST(FlowBodyMapTest, UndecodableOrMissingFieldsReadAsNone) {
  const FlowBodyMap empty{FlowBody{}};
  EXPECT_EQ(empty.title(), std::nullopt);
  EXPECT_EQ(empty.authors(), std::nullopt);
  EXPECT_FALSE(empty.navigationInSpine());

  using Stored = std::vector<std::optional<std::string>>;
  // "T" without quotes and the empty text are not valid JSON; 5, null and the array decode, but
  // not to text. Both kinds of failure give no value instead of an exception.
  for (const auto& stored : Stored{"T", "5", "null", "", R"(["T"])", std::nullopt}) {
    EXPECT_EQ(FlowBodyMap(FlowBody{{"title", stored}}).title(), std::nullopt)
        << stored.value_or("(none)");
  }
  // One item that is not text, the 1 after "A", discards the whole list instead of being skipped.
  for (const auto& stored : Stored{"A", R"("A")", R"(["A",1])", "", std::nullopt}) {
    EXPECT_EQ(FlowBodyMap(FlowBody{{"authors", stored}}).authors(), std::nullopt)
        << stored.value_or("(none)");
  }
  // Only the JSON value true counts: the quoted form decodes to text, and "True" is not JSON. A
  // missing field also reads as false, so callers cannot tell it from a stored false.
  for (const char* stored : {"false", "\"true\"", "True", ""}) {
    EXPECT_FALSE(FlowBodyMap(FlowBody{{"navigationInSpine", stored}}).navigationInSpine())
        << stored;
  }
}

}  // namespace
}  // namespace zorv
