#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"

namespace zorv {

// What a rich-text editor shows of Delta attributes and what it only carries along. Attributes
// are split by key and value: only the forms below are shown, every other key or value (colours,
// fonts, "bold": false, "header": 9 ...) is kept verbatim in a `rest` map, so that a document
// read into an editor and written back is unchanged.

// The on/off marks shown when their value is exactly true.
inline constexpr std::array<std::string_view, 5> kInlineMarks = {"bold", "italic", "underline",
                                                                 "strike", "code"};

// The attributes of text (or of an embed), split into what is shown and the rest.
struct InlineAttributes {
  std::vector<std::string> marks;  // keys of kInlineMarks whose value is true, in that order
  std::string link;                // a non-empty text value of "link"; "" for none
  Json rest = nullptr;             // every other entry, canonical, or null

  bool operator==(const InlineAttributes&) const = default;
};
InlineAttributes splitInlineAttributes(const Json& attributes);

// A line feed's attributes: the shown inline marks and link stay inline (they also mark the
// text around it); everything else belongs to the line that the line feed ends.
struct NewlineAttributes {
  InlineAttributes inlines;  // its `rest` is always null
  Json line = nullptr;       // canonical, or null
};
NewlineAttributes splitNewlineAttributes(const Json& attributes);

// The canonical union of attribute maps (null and empty maps are skipped); null when empty.
Json joinAttributes(const InlineAttributes& inlines, const Json& line = nullptr);

// `attributes` with `key` set to `value` (null removes it); canonical, null when empty.
Json withAttribute(const Json& attributes, std::string_view key, const Json& value);

enum class ListKind { none, ordered, bullet, checked, unchecked };
enum class LineAlign { start, center, right, justify };

// The shown form of a line's attributes.
struct LineFormat {
  int header = 0;  // 1..6, 0 for none
  ListKind list = ListKind::none;
  int indent = 0;  // 0..8
  bool blockquote = false;
  bool codeBlock = false;  // "code-block" true or a language name
  LineAlign align = LineAlign::start;

  bool isCheckList() const { return list == ListKind::checked || list == ListKind::unchecked; }
  bool operator==(const LineFormat&) const = default;
};
LineFormat lineFormatOf(const Json& lineAttributes);

// Numbers ordered-list items line by line the way Quill counts them: consecutive items of one
// indent count up, deeper items in between do not interrupt them, any other line (or another
// list kind at the same or a lower indent) starts the count again.
class ListNumbering {
 public:
  // The number of this line's item (1-based); 0 for lines that are not ordered items.
  int next(const LineFormat& line);

 private:
  std::array<int, 9> counters_{};
};

// The marker drawn before a list item: "1." (then "a." and "i." for deeper levels), a bullet, or
// a box for checklist items; "" for other lines.
std::string listMarker(const LineFormat& line, int number);

// Formatting the selected lines as the editor's toolbar does. "list" with "unchecked" means the
// checklist, which a checked item already belongs to; a code block with a language counts as a
// code block.
bool lineHasFormat(const Json& lineAttributes, std::string_view key, const Json& value);
// When every line already has the format, toggling removes it; otherwise it is set on every line.
bool toggleTurnsOn(const std::vector<Json>& lines, std::string_view key, const Json& value);
// The line with the format set or removed. Header, list, quote and code block exclude one
// another: setting one removes the others (a checked item keeps "checked" for the checklist).
Json withLineFormat(const Json& lineAttributes, std::string_view key, const Json& value, bool on);

// Enter at the end of a line: the new (empty) line after it is no heading, and an item after a
// checked item starts unchecked. Elsewhere both halves keep the line's format.
Json lineAfterEnterAtEnd(const Json& lineAttributes);
// Enter on an empty list item ends the list instead of adding an item: list and indent go.
Json lineEndingList(const Json& lineAttributes);

}  // namespace zorv
