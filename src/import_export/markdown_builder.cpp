#include "import_export/markdown_builder.h"

#include "documents/text_helpers.h"
#include "import_export/delta_to_markdown.h"
#include "import_export/flow_delta.h"

namespace zorv {

std::string buildMarkdownString(const std::vector<DropDoc>& drops,
                                const std::optional<std::vector<std::string>>& authors,
                                const std::optional<std::string>& title) {
  std::vector<std::string> lines;
  // Titles are text: escaped, so "#" or "*" in them stay characters.
  if (title && !title->empty())
    lines.push_back("# " + escapeMarkdown(*title));
  if (authors && !authors->empty())
    lines.push_back("# " + escapeMarkdown(joinTexts(*authors, ", ")));
  for (const DropDoc& drop : drops) {
    lines.push_back("## " + escapeMarkdown(drop.title));
    lines.push_back(deltaToMarkdown(dropBodyAsDelta(drop)));
  }
  return joinTexts(lines, "\n");
}

std::vector<std::uint8_t> buildMarkdownBytes(const std::vector<std::string>& authors,
                                             const std::vector<DropDoc>& drops,
                                             const std::optional<std::string>& title) {
  const std::string markdown = buildMarkdownString(drops, authors, title);
  return {markdown.begin(), markdown.end()};
}

}  // namespace zorv
