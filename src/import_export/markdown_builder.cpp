/*
 * Joins drops into one Markdown text, with optional title and author headings in front. The public
 * builders share markdownOf and differ in how they render a body: buildMarkdownString turns each
 * one into a Delta first, while buildMarkdownDocument writes list drops as tables.
 */
#include "import_export/markdown_builder.h"

#include "documents/text_helpers.h"
#include "import_export/delta_to_markdown.h"
#include "import_export/flow_delta.h"
#include "import_export/list_markdown_table.h"

namespace zorv {
namespace {

// `body` gives the Markdown of one drop. A single "\n" joins the parts and none is added at the
// end, so a body that ends in its own line break, such as a table, is followed by a blank line
// before the next heading. Without drops, title and authors the result is "".
template <typename Body>
std::string markdownOf(const std::vector<DropDoc>& drops,
                       const std::optional<std::vector<std::string>>& authors,
                       const std::optional<std::string>& title, Body body) {
  std::vector<std::string> lines;
  // Titles are text: escaped, so "#" or "*" in them stay characters.
  if (title && !title->empty())
    lines.push_back("# " + escapeMarkdown(*title));
  if (authors && !authors->empty())
    lines.push_back("# " + escapeMarkdown(joinTexts(*authors, ", ")));
  for (const DropDoc& drop : drops) {
    lines.push_back("## " + escapeMarkdown(drop.title));
    lines.push_back(body(drop));
  }
  return joinTexts(lines, "\n");
}

}  // namespace

std::string buildMarkdownString(const std::vector<DropDoc>& drops,
                                const std::optional<std::vector<std::string>>& authors,
                                const std::optional<std::string>& title) {
  return markdownOf(drops, authors, title,
                    [](const DropDoc& drop) { return deltaToMarkdown(dropBodyAsDelta(drop)); });
}

std::string buildMarkdownDocument(const std::vector<DropDoc>& drops,
                                  const std::vector<std::string>& authors,
                                  const std::optional<std::string>& title) {
  return markdownOf(drops, authors, title, [](const DropDoc& drop) {
    // The body of a list drop is index-list items, not Delta operations, so it must not reach
    // deltaToMarkdown directly.
    return drop.type == DropType::list ? indexListToMarkdownTable(drop.body)
                                       : deltaToMarkdown(drop.body);
  });
}

std::vector<std::uint8_t> buildMarkdownBytes(const std::vector<std::string>& authors,
                                             const std::vector<DropDoc>& drops,
                                             const std::optional<std::string>& title) {
  // The first two arguments change places here: this function takes the authors first,
  // buildMarkdownString the drops.
  const std::string markdown = buildMarkdownString(drops, authors, title);
  return {markdown.begin(), markdown.end()};
}

}  // namespace zorv
