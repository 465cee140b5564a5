/*
 * Checks that flowToText decodes the JSON text of each body field into a "name: value" line, with
 * an optional callback for the names.
 */
#include "structured/flow_text.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(FlowTextTest, OneLinePerReadableBookFieldInFieldOrder) {
  FlowDoc flow;
  // "language" holds no valid JSON and loses its line; the empty description keeps one.
  flow.body = FlowBody{{"title", R"("Book")"},
                       {"authors", R"(["Ann","Bob"])"},
                       {"language", "not json"},
                       {"description", R"("")"},
                       {"navigationInSpine", "false"}};
  EXPECT_EQ(flowToText(flow),
            "title: Book\nauthors: Ann, Bob\ndescription: \nnavigationInSpine: false");
  EXPECT_EQ(
      flowToText(flow, [](const std::string& name) { return "[" + name + "]"; }).substr(0, 13),
      "[title]: Book");
  EXPECT_EQ(flowToText(FlowDoc{}), "");
}

}  // namespace
}  // namespace zorv
