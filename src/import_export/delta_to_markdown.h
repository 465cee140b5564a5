#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"

namespace zorv {

// CommonMark of a Delta, one block per line: "#" headings, "**" bold, "*" italic, "~~" strike
// (GFM; plain CommonMark shows the tildes), backtick code spans, "[text](target)" links with
// sanitized targets, "![](source)" images, "*" bullets, "1." numbered items, "- [ ]"/"- [x]"
// task items, lists nested by the indent attribute, "> " quotes and fenced code blocks.
// Each non-empty line is its own block (paragraphs are separated by blank lines; empty lines
// add nothing). Underline, script, colours, fonts and alignment have no Markdown form and are
// left out; so is emphasis at a spot where CommonMark would not read its delimiters (such as
// inside a word next to punctuation), which keeps the text free of stray "*". Embeds other than
// images, videos (a link) and formulas (a code span) add nothing. Ends with a line feed unless
// empty.
std::string deltaToMarkdown(const std::vector<Json>& ops);

// One line of text for inline Markdown: every character that could start markup is
// backslash-escaped, and line breaks become spaces.
std::string escapeMarkdown(std::string_view text);

}  // namespace zorv
