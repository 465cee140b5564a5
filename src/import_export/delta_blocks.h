#pragma once

#include <string>
#include <vector>

#include "documents/delta_format.h"
#include "documents/json.h"

namespace zorv {

// A Delta read as paragraphs for document writers.
enum class BlockKind { heading, bullet, ordered, checklist, quote, code, plain };

// A run of text with its inline attributes (canonical map or null). Embeds are not fragments.
struct DeltaFragment {
  std::string text{};  // never holds a line feed
  Json attributes{};
};

// One line of the Delta: its fragments and the format its line feed carries.
struct DeltaLine {
  std::vector<DeltaFragment> fragments{};
  LineFormat format{};
};

// Consecutive lines of one kind (a heading is always a block of its own line; consecutive list
// lines of any list kind and indent are one block, whose kind is that of its first line).
struct DeltaBlock {
  BlockKind kind = BlockKind::plain;
  int headingLevel = 0;  // 1..6 for headings
  std::vector<DeltaLine> lines{};
};

// The kind a line's format gives: heading before list before code before quote.
BlockKind blockKindOf(const LineFormat& format);

// Tolerant like DeltaDocument::fromJson; text after the last line feed is a line of its own.
// Operations that insert nothing readable give no blocks.
std::vector<DeltaBlock> parseDeltaBlocks(const std::vector<Json>& ops);

}  // namespace zorv
