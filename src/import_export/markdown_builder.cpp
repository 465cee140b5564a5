#include "import_export/markdown_builder.h"

#include "import_export/delta_to_markdown.h"
#include "import_export/flow_delta.h"

namespace zorv {
namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      text += separator;
    text += parts[i];
  }
  return text;
}

}  // namespace

std::string buildMarkdownString(const std::vector<DropDoc>& drops,
                                const std::optional<std::vector<std::string>>& authors,
                                const std::optional<std::string>& title) {
  std::vector<std::string> lines;
  // Titles are text: escaped, so "#" or "*" in them stay characters.
  if (title && !title->empty())
    lines.push_back("# " + escapeMarkdown(*title));
  if (authors && !authors->empty())
    lines.push_back("# " + escapeMarkdown(joined(*authors, ", ")));
  for (const DropDoc& drop : drops) {
    lines.push_back("## " + escapeMarkdown(drop.title));
    lines.push_back(deltaToMarkdown(dropBodyAsDelta(drop)));
  }
  return joined(lines, "\n");
}

std::vector<std::uint8_t> buildMarkdownBytes(const std::vector<std::string>& authors,
                                             const std::vector<DropDoc>& drops,
                                             const std::optional<std::string>& title) {
  const std::string markdown = buildMarkdownString(drops, authors, title);
  return {markdown.begin(), markdown.end()};
}

}  // namespace zorv
