#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"

namespace zorv {

// One operation of a normalised Delta: a run of text or one embed, with its attributes.
struct DeltaOp {
  std::string text;  // the inserted text; empty for an embed
  Json embed;        // the embedded object ({"image": ...} or any other object); null for text
  Json attributes;   // a canonical attribute map with at least one entry, or null

  bool isEmbed() const { return !embed.is_null(); }
  Json toJson() const;  // {"insert": ..., "attributes": ...}
  bool operator==(const DeltaOp& other) const {
    return text == other.text && embed == other.embed && attributes == other.attributes;
  }
};

// A rich-text document in the Quill Delta form, always normalised:
// - adjacent text inserts with equal attributes are one operation; no insert is empty;
// - attribute maps hold no null values, an empty map is no map at all, and keys are in the
//   canonical (byte-wise sorted) order, so two equal maps are equal as ordered JSON too;
// - an operation is written {"insert": ..., "attributes": ...} in that order;
// - the document ends with a line feed (the empty document is [{"insert":"\n"}]).
// Values inside attributes and embeds are kept exactly as given, so attributes and embeds that
// no editor or renderer understands pass through unchanged.
class DeltaDocument {
 public:
  // The empty document.
  DeltaDocument();

  // Tolerant: never throws. Input that is not an array gives the empty document; operations that
  // are not objects, have no insert, insert something that is neither text nor a non-empty
  // object, or carry non-object attributes (these lose only the attributes) are skipped, and
  // text that is not UTF-8 has its broken bytes replaced by U+FFFD. Each such repair is
  // described in `problems` when given; empty inserts and null attributes are simply dropped.
  static DeltaDocument fromJson(const Json& delta, std::vector<std::string>* problems = nullptr);

  Json toJson() const;
  const std::vector<DeltaOp>& ops() const { return ops_; }
  // The number of characters (code points, an embed counting one) of the document.
  std::size_t length() const;

  bool operator==(const DeltaDocument&) const = default;

 private:
  friend class DeltaBuilder;
  explicit DeltaDocument(std::vector<DeltaOp> ops) : ops_(std::move(ops)) {}

  std::vector<DeltaOp> ops_;
};

// Builds a normalised document from pieces in order: equal neighbours merge, empty text is
// ignored, attributes are made canonical.
class DeltaBuilder {
 public:
  void insertText(std::string_view text, const Json& attributes = nullptr);
  void insertEmbed(const Json& embed, const Json& attributes = nullptr);
  // The document, with a final line feed added when the pieces do not end with one.
  DeltaDocument finish() &&;

 private:
  void push(DeltaOp op);

  std::vector<DeltaOp> ops_;
};

// DeltaDocument::fromJson(delta).toJson().
Json normalizeDelta(const Json& delta);

// An attribute map without null values, keys sorted; null when nothing is left or `attributes`
// is not an object.
Json canonicalAttributes(const Json& attributes);

// The number of code points of UTF-8 text.
std::size_t utf8Length(std::string_view text);

}  // namespace zorv
