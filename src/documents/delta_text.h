#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"

namespace zorv {

// The inserts of a Delta concatenated in order, trimmed at both ends; attributes are ignored.
// Embeds (images, formulas, any non-text insert) add nothing: a placeholder would turn up in
// previews, word counts and search hits although the user never typed it.
std::string deltaToText(const std::vector<Json>& ops);
// deltaToText, then simplifyString: what the drop search compares.
std::string deltaToSimplifiedText(const std::vector<Json>& ops);
// The text an operation inserts, or null for embeds, other kinds and malformed operations.
const std::string* deltaInsertedText(const Json& op);

// The first `maxLines` lines of a text (split at line feeds) after its leading white space,
// each cut after `maxLineChars` code points, trimmed at both ends: what a list tile shows. A
// label limits lines per paragraph, so a preview must be cut before it reaches one. The text
// comes in pieces, and add tells when the rest cannot change the lines, so a preview of a long
// text costs what it shows, not what the text holds.
class LeadingLines {
 public:
  LeadingLines(std::size_t maxLines, std::size_t maxLineChars)
      : maxLines_(maxLines), maxLineChars_(maxLineChars) {}

  // The next piece, whole code points; false once later pieces cannot change the lines.
  bool add(std::string_view piece);
  std::string text() const;

 private:
  std::size_t maxLines_;
  std::size_t maxLineChars_;
  bool started_ = false;  // past the leading white space
  bool complete_ = false;
  std::size_t line_ = 0;   // lines ended so far
  std::size_t chars_ = 0;  // code points kept of the current line
  std::string lines_;
};

// The text without Unicode white space (and byte order marks) at either end.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace zorv
