/*
 * Cuts, splices and measures runs of Delta operations by character position. deltaRange copies a
 * run out, and replaceDeltaRange joins the head, the new operations and the tail before a
 * DeltaBuilder makes a document of them. Both cut through appendRange, which turns code point
 * positions into byte offsets so that no UTF-8 sequence is split.
 */
#include "documents/delta_range.h"

#include <utility>

namespace zorv {
namespace {

// The byte offset of the code point `chars` code points into `text` (its size when beyond).
std::size_t byteOffset(std::string_view text, std::size_t chars) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a code point and are not counted. In "éa", offset 1
    // therefore gives byte 2.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == chars)
        return i;
      ++seen;
    }
  }
  return text.size();
}

void appendRange(std::vector<DeltaOp>& out, const std::vector<DeltaOp>& ops, std::size_t from,
                 std::size_t to) {
  // `at` is the character position where the current operation starts. Taking [3, 6) from "abcd"
  // followed by "efg" appends "d" and then "ef", each with its own attributes.
  std::size_t at = 0;
  for (const DeltaOp& op : ops) {
    if (at >= to)
      break;
    const std::size_t length = op.isEmbed() ? 1 : utf8Length(op.text);
    const std::size_t end = at + length;
    // An operation that ends exactly at `from` adds nothing, which avoids empty pieces.
    if (end > from) {
      if (op.isEmbed()) {
        out.push_back(op);
      } else {
        const std::size_t start = byteOffset(op.text, from > at ? from - at : 0);
        const std::size_t stop = byteOffset(op.text, std::min(to, end) - at);
        out.push_back(DeltaOp{.text = op.text.substr(start, stop - start),
                              .embed = nullptr,
                              .attributes = op.attributes});
      }
    }
    at = end;
  }
}

}  // namespace

std::vector<DeltaOp> deltaRange(const DeltaDocument& document, std::size_t from, std::size_t to) {
  std::vector<DeltaOp> ops;
  if (from < to)
    appendRange(ops, document.ops(), from, to);
  return ops;
}

DeltaDocument replaceDeltaRange(const DeltaDocument& document, std::size_t from, std::size_t to,
                                const std::vector<DeltaOp>& ops) {
  const std::size_t length = document.length();
  // `to` is clamped before `from`, giving from <= to <= length. A `from` beyond `to` thus becomes
  // a plain insertion at `to`.
  to = std::min(to, length);
  from = std::min(from, to);
  std::vector<DeltaOp> pieces = deltaRange(document, 0, from);
  pieces.insert(pieces.end(), ops.begin(), ops.end());
  appendRange(pieces, document.ops(), to, length);
  DeltaBuilder builder;
  for (const DeltaOp& op : pieces) {
    if (op.isEmbed())
      builder.insertEmbed(op.embed, op.attributes);
    else
      builder.insertText(op.text, op.attributes);
  }
  return std::move(builder).finish();
}

std::vector<DeltaOp> pastedOps(const DeltaDocument& document) {
  std::vector<DeltaOp> ops = document.ops();
  // back() needs at least one operation; the final line feed of a normalised document provides it.
  DeltaOp& last = ops.back();
  if (!last.isEmbed() && last.attributes.is_null()) {
    last.text.pop_back();  // a normalised document ends with a line feed
    // When the line feed was the whole operation, it is removed so that no empty insert remains.
    // `last` dangles after this.
    if (last.text.empty())
      ops.pop_back();
  }
  return ops;
}

std::size_t deltaOpsLength(const std::vector<DeltaOp>& ops) {
  std::size_t length = 0;
  for (const DeltaOp& op : ops)
    length += op.isEmbed() ? 1 : utf8Length(op.text);
  return length;
}

std::vector<Json> deltaOpsToJson(const std::vector<DeltaOp>& ops) {
  std::vector<Json> json;
  json.reserve(ops.size());
  for (const DeltaOp& op : ops)
    json.push_back(op.toJson());
  return json;
}

}  // namespace zorv
