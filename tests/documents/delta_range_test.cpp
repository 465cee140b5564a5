/*
 * Checks deltaRange, which cuts a piece out of a delta document, and replaceDeltaRange, which puts
 * operations in place of one. Both take a start and an end that is not included, counted over the
 * whole document. Results are compared as written JSON, so the split of the operations and their
 * attributes count as well as the text.
 */
#include "documents/delta_range.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

DeltaDocument document(const char* json) {
  return DeltaDocument::fromJson(Json::parse(json));
}

std::string dumped(const std::vector<DeltaOp>& ops) {
  return Json(deltaOpsToJson(ops)).dump();
}

// "Привет " holds positions 0 to 6, "мир" 7 to 9, the header's line end 10, the image 11 and "x\n"
// 12 and 13, so the length is 14. The Cyrillic letters take two bytes each in UTF-8, so counting
// bytes would cut elsewhere.
constexpr const char* kDocument =
    R"([{"insert":"Привет "},{"insert":"мир","attributes":{"bold":true}},
        {"insert":"\n","attributes":{"header":3}},{"insert":{"image":"i"}},{"insert":"x\n"}])";

TEST(DeltaRangeTest, CutsOperationsAtCharacters) {
  const DeltaDocument doc = document(kDocument);
  EXPECT_EQ(dumped(deltaRange(doc, 5, 10)),
            R"([{"insert":"т "},{"insert":"мир","attributes":{"bold":true}}])");
  EXPECT_EQ(dumped(deltaRange(doc, 10, 13)),
            R"([{"insert":"\n","attributes":{"header":3}},{"insert":{"image":"i"}},)"
            R"({"insert":"x"}])");
  EXPECT_EQ(dumped(deltaRange(doc, 4, 4)), "[]");
  EXPECT_EQ(deltaOpsLength(deltaRange(doc, 0, 100)), doc.length());
}

TEST(DeltaRangeTest, ReplacesARangeKeepingLineAttributes) {
  const DeltaDocument doc = document(R"([{"insert":"abc\n"}])");
  const DeltaDocument heading =
      document(R"([{"insert":"H"},{"insert":"\n","attributes":{"header":2}}])");
  const DeltaDocument text = document(R"([{"insert":"B","attributes":{"bold":true}}])");
  const struct {
    const char* name;
    std::size_t from;
    std::size_t to;
    std::vector<DeltaOp> ops;
    const char* result;
  } cases[] = {
      {"a heading keeps its line; the rest of the line follows it", 1, 1, pastedOps(heading),
       R"([{"insert":"aH"},{"insert":"\n","attributes":{"header":2}},{"insert":"bc\n"}])"},
      {"plain text runs on in the line; a selection is replaced", 1, 2, pastedOps(text),
       R"([{"insert":"a"},{"insert":"B","attributes":{"bold":true}},{"insert":"c\n"}])"},
      {"nothing pasted deletes the range", 0, 3, {}, R"([{"insert":"\n"}])"},
      {"positions beyond the end are cut", 9, 12, pastedOps(text),
       R"([{"insert":"abc\n"},{"insert":"B","attributes":{"bold":true}},{"insert":"\n"}])"},
  };
  // With a length of 4, the range 9 to 12 inserts before the closing "\n", so the document still
  // ends with a line end.
  for (const auto& c : cases)
    EXPECT_EQ(replaceDeltaRange(doc, c.from, c.to, c.ops).toJson().dump(), c.result) << c.name;
}

}  // namespace
}  // namespace zorv
