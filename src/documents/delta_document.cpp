/*
 * Normalises rich-text operations by passing every piece through one builder. Reading a Delta
 * checks each operation in turn, reports and repairs or skips what does not fit, and hands the
 * rest to the builder. The builder makes attributes canonical, merges equal neighbours and adds
 * the final line feed when it finishes. Because writing the document out adds nothing of its own,
 * reading and writing once is enough to normalise a Delta.
 */
#include "documents/delta_document.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "documents/unicode_text.h"

namespace zorv {
namespace {

// Well-formed UTF-8 (what JSON text may hold), checked without copying.
bool isWellFormedUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < length) {
    // ASCII bytes are well-formed by themselves and skip the decoder.
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    // Moves i past the sequence and sets c negative when it is ill-formed.
    U8_NEXT(bytes, i, length, c);
    if (c < 0)
      return false;
  }
  return true;
}

std::string repairedUtf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size());
  forEachCodePoint(text, [&](UChar32 c) { appendUtf8(repaired, c); });
  return repaired;
}

// The index is the position in the input array, counted from 0, not in the normalised result.
void note(std::vector<std::string>* problems, std::size_t index, std::string_view what) {
  if (problems)
    problems->push_back("operation " + std::to_string(index) + " " + std::string(what));
}

}  // namespace

std::size_t utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Continuation bytes have the form 10xxxxxx and are not counted: "é" is C3 A9, where only C3
    // counts, giving 1.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++count;
  }
  return count;
}

Json canonicalAttributes(const Json& attributes) {
  if (!attributes.is_object() || attributes.empty())
    return nullptr;
  // The entries point into the given map, so nothing is copied until the sorted result is built.
  std::vector<std::pair<std::string_view, const Json*>> entries;
  entries.reserve(attributes.size());
  for (auto it = attributes.begin(); it != attributes.end(); ++it) {
    // Only top-level nulls are dropped; a null nested inside a value stays.
    if (!it.value().is_null())
      entries.emplace_back(it.key(), &it.value());
  }
  if (entries.empty())
    return nullptr;
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  Json canonical = Json::object();
  for (const auto& [key, value] : entries)
    canonical[std::string(key)] = *value;
  return canonical;
}

DeltaDocument::DeltaDocument() : ops_{DeltaOp{.text = "\n", .embed = nullptr, .attributes = {}}} {}

DeltaDocument DeltaDocument::fromJson(const Json& delta, std::vector<std::string>* problems) {
  DeltaBuilder builder;
  if (!delta.is_array()) {
    if (problems)
      problems->push_back("the Delta is not an array of operations");
    // With no pieces added, finish gives the single line feed of the empty document.
    return std::move(builder).finish();
  }
  for (std::size_t i = 0; i < delta.size(); ++i) {
    const Json& op = delta[i];
    if (!op.is_object()) {
      note(problems, i, "is not an object");
      continue;
    }
    const auto insert = op.find("insert");
    if (insert == op.end()) {
      note(problems, i, "has no insert");
      continue;
    }
    // Stays null unless an object is found, so text with bad attributes is kept without them.
    Json attributes = nullptr;
    if (const auto found = op.find("attributes"); found != op.end()) {
      if (found->is_object())
        attributes = *found;
      else if (!found->is_null())
        note(problems, i, "has attributes that are not an object; they are dropped");
    }
    if (insert->is_string()) {
      const auto& text = insert->get_ref<const std::string&>();
      if (isWellFormedUtf8(text)) {
        builder.insertText(text, attributes);
      } else {
        note(problems, i, "has text that is not UTF-8; broken bytes became U+FFFD");
        builder.insertText(repairedUtf8(text), attributes);
      }
    } else if (insert->is_object() && !insert->empty()) {
      builder.insertEmbed(*insert, attributes);
    } else {
      note(problems, i, "inserts neither text nor an embed object");
    }
  }
  return std::move(builder).finish();
}

Json DeltaOp::toJson() const {
  Json item = Json::object();
  if (isEmbed())
    item["insert"] = embed;
  else
    item["insert"] = text;
  if (!attributes.is_null())
    item["attributes"] = attributes;
  return item;
}

Json DeltaDocument::toJson() const {
  Json json = Json::array();
  for (const DeltaOp& op : ops_)
    json.push_back(op.toJson());
  return json;
}

std::size_t DeltaDocument::length() const {
  std::size_t length = 0;
  // The text "ab", an embed and a line feed make 2 + 1 + 1 = 4.
  for (const DeltaOp& op : ops_)
    length += op.isEmbed() ? 1 : utf8Length(op.text);
  return length;
}

void DeltaBuilder::insertText(std::string_view text, const Json& attributes) {
  // finish reads the last character of a text operation, so an empty one must never be stored.
  if (text.empty())
    return;
  push(DeltaOp{
      .text = std::string(text), .embed = nullptr, .attributes = canonicalAttributes(attributes)});
}

void DeltaBuilder::insertEmbed(const Json& embed, const Json& attributes) {
  // A null embed would count as a text operation with empty text and break that same rule.
  if (embed.is_null())
    return;
  push(DeltaOp{.text = {}, .embed = embed, .attributes = canonicalAttributes(attributes)});
}

void DeltaBuilder::push(DeltaOp op) {
  if (!op.isEmbed() && !ops_.empty()) {
    DeltaOp& last = ops_.back();
    // Comparing works because both maps are canonical. Plain "a" then plain "b" become "ab"; an
    // embed between them keeps them apart.
    if (!last.isEmbed() && last.attributes == op.attributes) {
      last.text += op.text;
      return;
    }
  }
  ops_.push_back(std::move(op));
}

// Callable only on an rvalue, because it moves the operations out of the builder.
DeltaDocument DeltaBuilder::finish() && {
  // The added line feed has no attributes: plain "Hi" becomes "Hi\n", while bold "Hi" is followed
  // by a separate operation.
  if (ops_.empty() || ops_.back().isEmbed() || ops_.back().text.back() != '\n')
    push(DeltaOp{.text = "\n", .embed = nullptr, .attributes = nullptr});
  return DeltaDocument(std::move(ops_));
}

Json normalizeDelta(const Json& delta) {
  return DeltaDocument::fromJson(delta).toJson();
}

}  // namespace zorv
