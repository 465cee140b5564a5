#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/drop_doc.h"

namespace zorv {

// Markdown of drops in the given order: "# title" and "# authors" (joined with ", ") when given
// and not empty, then per drop "## " + its title and its body in Markdown (deltaToMarkdown; a
// list drop as its list lines). Lines are joined with "\n".
std::string buildMarkdownString(
    const std::vector<DropDoc>& drops,
    const std::optional<std::vector<std::string>>& authors = std::nullopt,
    const std::optional<std::string>& title = std::nullopt);

// The Markdown file of drops: as buildMarkdownString, except that a list drop's body is its
// index list as a Markdown table.
std::string buildMarkdownDocument(const std::vector<DropDoc>& drops,
                                  const std::vector<std::string>& authors,
                                  const std::optional<std::string>& title = std::nullopt);

// The UTF-8 bytes of buildMarkdownString(drops, authors, title).
std::vector<std::uint8_t> buildMarkdownBytes(
    const std::vector<std::string>& authors, const std::vector<DropDoc>& drops,
    const std::optional<std::string>& title = std::nullopt);

}  // namespace zorv
