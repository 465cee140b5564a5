/*
 * Groups the lines of a Delta into blocks that document writers can turn into headings, lists and
 * paragraphs. parseDeltaBlocks walks the operations, collects text fragments in one open line and
 * closes that line at each line feed, whose attributes give its format. addLine then appends the
 * line to the last block or starts another, as continues() decides.
 */
#include "import_export/delta_blocks.h"

#include <algorithm>
#include <utility>

#include "documents/delta_document.h"

namespace zorv {
namespace {

bool isList(BlockKind kind) {
  return kind == BlockKind::bullet || kind == BlockKind::ordered || kind == BlockKind::checklist;
}

// Whether the line continues the block instead of starting one.
bool continues(const DeltaBlock& block, BlockKind kind) {
  if (kind == BlockKind::heading)
    return false;
  if (isList(kind))
    return isList(block.kind);
  // A plain line never continues a block, so two plain lines in a row give two blocks, while two
  // quote lines share one.
  return block.kind == kind && kind != BlockKind::plain;
}

void addLine(std::vector<DeltaBlock>& blocks, DeltaLine line) {
  const BlockKind kind = blockKindOf(line.format);
  if (blocks.empty() || !continues(blocks.back(), kind)) {
    blocks.push_back({.kind = kind,
                      .headingLevel = kind == BlockKind::heading ? line.format.header : 0,
                      .lines = {}});
  }
  blocks.back().lines.push_back(std::move(line));
}

// An operation that inserts some text or an embed; anything else is skipped by the reader.
bool insertsSomething(const Json& op) {
  if (!op.is_object())
    return false;
  const auto insert = op.find("insert");
  if (insert == op.end())
    return false;
  return insert->is_string() ? !insert->get_ref<const std::string&>().empty()
                             : insert->is_object() && !insert->empty();
}

}  // namespace

BlockKind blockKindOf(const LineFormat& format) {
  if (format.header > 0)
    return BlockKind::heading;
  switch (format.list) {
    case ListKind::bullet:
      return BlockKind::bullet;
    case ListKind::ordered:
      return BlockKind::ordered;
    case ListKind::checked:
    case ListKind::unchecked:
      return BlockKind::checklist;
    case ListKind::none:
      break;
  }
  if (format.codeBlock)
    return BlockKind::code;
  return format.blockquote ? BlockKind::quote : BlockKind::plain;
}

std::vector<DeltaBlock> parseDeltaBlocks(const std::vector<Json>& ops) {
  std::vector<DeltaBlock> blocks;
  // Checked before the document is built, whose closing line feed alone would give one empty plain
  // block.
  if (std::none_of(ops.begin(), ops.end(), insertsSomething))
    return blocks;
  // The document ends with a line feed, so every fragment lands in a line.
  const DeltaDocument document = DeltaDocument::fromJson(Json(ops));
  DeltaLine line;
  for (const DeltaOp& op : document.ops()) {
    if (op.isEmbed())
      continue;
    std::size_t start = 0;
    while (start <= op.text.size()) {
      const std::size_t end = op.text.find('\n', start);
      // Without a line feed, npos as the count takes the rest of the text. For "a\nb" the first
      // turn closes the line "a", and "b" stays in the open line until a later operation brings a
      // line feed.
      const std::string_view piece =
          std::string_view(op.text).substr(start, end == std::string::npos ? end : end - start);
      if (!piece.empty())
        line.fragments.push_back({std::string(piece), op.attributes});
      if (end == std::string::npos)
        break;
      line.format = lineFormatOf(splitNewlineAttributes(op.attributes).line);
      // The exchange leaves an empty line behind for the next fragments.
      addLine(blocks, std::exchange(line, {}));
      start = end + 1;
    }
  }
  return blocks;
}

}  // namespace zorv
