/*
 * Translates between the raw attribute maps of Delta operations and the typed forms an editor
 * shows, and edits line attributes for formatting and the Enter key. Text and line feeds are split
 * into shown parts and a remainder, which joinAttributes merges back into one map. lineFormatOf
 * interprets a line's map, and its result drives both ListNumbering and listMarker. Edits return a
 * new map in canonical form and leave their input untouched. ListNumbering holds the only running
 * state: give it each line once, in document order, and hand its number to listMarker.
 */
#include "documents/delta_format.h"

#include <algorithm>

#include "documents/delta_document.h"

namespace zorv {
namespace {

bool isMarkKey(std::string_view key) {
  return std::find(kInlineMarks.begin(), kInlineMarks.end(), key) != kInlineMarks.end();
}

bool isShownLink(const Json& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

// A whole number in [low, high], written as an integer (3, not 3.0 or "3").
int integerIn(const Json& value, int low, int high) {
  // Zero can stand for "not usable" because both callers pass a range that starts at 1.
  if (!value.is_number_integer())
    return 0;
  // Reading 64 bits before comparing keeps large numbers out: 4294967299 narrowed to a 32-bit int
  // first would pass as 3.
  const auto number = value.get<std::int64_t>();
  return number >= low && number <= high ? static_cast<int>(number) : 0;
}

// The pointer refers into `object`, so it must not be used after that map changes or goes away. A
// key that is present with a JSON null still gives a non-null pointer.
const Json* find(const Json& object, std::string_view key) {
  if (!object.is_object())
    return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Indent and align are not listed, so a list item turned into a header keeps them.
constexpr std::array<std::string_view, 4> kExclusiveLineKeys = {"header", "list", "blockquote",
                                                                "code-block"};

std::string romanLower(int number) {
  static constexpr std::pair<int, std::string_view> kNumerals[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string text;
  // Takes the largest value that still fits, again and again. The subtractive pairs are entries of
  // their own, so 14 gives "x" and then "iv". The descending order of the table is essential.
  for (const auto& [value, numeral] : kNumerals) {
    while (number >= value) {
      text += numeral;
      number -= value;
    }
  }
  return text;
}

std::string alphaLower(int number) {
  std::string text;
  while (number > 0) {
    // These digits run from 1 to 26 with no zero, hence the decrement before each division. For
    // 28: 27 % 26 is 1, "b", and 27 / 26 leaves 1; that becomes 0, "a", giving "ab".
    --number;
    text.insert(text.begin(), static_cast<char>('a' + number % 26));
    number /= 26;
  }
  return text;
}

}  // namespace

InlineAttributes splitInlineAttributes(const Json& attributes) {
  InlineAttributes split;
  if (!attributes.is_object())
    return split;
  Json rest = Json::object();
  for (auto it = attributes.begin(); it != attributes.end(); ++it) {
    const std::string& key = it.key();
    const Json& value = it.value();
    // A null value counts as no attribute, so it reaches neither the shown parts nor `rest`.
    if (value.is_null())
      continue;
    if (isMarkKey(key) && value.is_boolean() && value.get<bool>())
      continue;  // collected below in the fixed order
    if (key == "link" && isShownLink(value)) {
      split.link = value.get<std::string>();
      continue;
    }
    // Forms that are not shown, such as "bold": false or an empty link, end up here and so survive
    // a round trip.
    rest[key] = value;
  }
  // Walking kInlineMarks instead of the map fixes the order of `marks`, which operator== depends
  // on because it compares them as a vector.
  for (std::string_view mark : kInlineMarks) {
    if (const Json* value = find(attributes, mark);
        value && value->is_boolean() && value->get<bool>())
      split.marks.emplace_back(mark);
  }
  split.rest = canonicalAttributes(rest);
  return split;
}

// On a line feed, inline attributes that are not shown cannot stay inline: a colour next to a
// header goes to `line` together with it.
NewlineAttributes splitNewlineAttributes(const Json& attributes) {
  NewlineAttributes split;
  InlineAttributes all = splitInlineAttributes(attributes);
  split.inlines.marks = std::move(all.marks);
  split.inlines.link = std::move(all.link);
  split.line = std::move(all.rest);
  return split;
}

Json joinAttributes(const InlineAttributes& inlines, const Json& line) {
  Json joined = Json::object();
  for (const std::string& mark : inlines.marks)
    joined[mark] = true;
  if (!inlines.link.empty())
    joined["link"] = inlines.link;
  // Later parts win on a shared key: `rest` overwrites marks and link, and `line` overwrites all
  // of them.
  for (const Json* part : {&inlines.rest, &line}) {
    if (!part->is_object())
      continue;
    for (auto it = part->begin(); it != part->end(); ++it)
      joined[it.key()] = it.value();
  }
  return canonicalAttributes(joined);
}

Json withAttribute(const Json& attributes, std::string_view key, const Json& value) {
  Json changed = attributes.is_object() ? attributes : Json::object();
  if (value.is_null())
    changed.erase(std::string(key));
  else
    changed[std::string(key)] = value;
  return canonicalAttributes(changed);
}

// A key with an unusable value leaves its field at the default, so "header": 9 reads as no header.
// This result therefore cannot replace the raw map when a document is written back.
LineFormat lineFormatOf(const Json& lineAttributes) {
  LineFormat format;
  if (!lineAttributes.is_object())
    return format;
  if (const Json* header = find(lineAttributes, "header"))
    format.header = integerIn(*header, 1, 6);
  if (const Json* list = find(lineAttributes, "list"); list && list->is_string()) {
    const auto& kind = list->get_ref<const std::string&>();
    if (kind == "ordered")
      format.list = ListKind::ordered;
    else if (kind == "bullet")
      format.list = ListKind::bullet;
    else if (kind == "checked")
      format.list = ListKind::checked;
    else if (kind == "unchecked")
      format.list = ListKind::unchecked;
  }
  if (const Json* indent = find(lineAttributes, "indent"))
    format.indent = integerIn(*indent, 1, 8);
  if (const Json* quote = find(lineAttributes, "blockquote"))
    format.blockquote = quote->is_boolean() && quote->get<bool>();
  if (const Json* code = find(lineAttributes, "code-block")) {
    format.codeBlock = (code->is_boolean() && code->get<bool>()) ||
                       (code->is_string() && !code->get_ref<const std::string&>().empty());
  }
  if (const Json* align = find(lineAttributes, "align"); align && align->is_string()) {
    const auto& side = align->get_ref<const std::string&>();
    if (side == "center")
      format.align = LineAlign::center;
    else if (side == "right")
      format.align = LineAlign::right;
    else if (side == "justify")
      format.align = LineAlign::justify;
  }
  return format;
}

// Each indent level has its own counter. Ordered items at indents 0, 1, 1, 0, 1 get the numbers 1,
// 1, 2, 2, 1.
int ListNumbering::next(const LineFormat& line) {
  // The level is used as an index into nine counters, and nothing in LineFormat itself enforces
  // the range.
  const auto level = static_cast<std::size_t>(std::clamp(line.indent, 0, 8));
  // A line outside any list resets every level, whatever its own indent is.
  if (line.list == ListKind::none) {
    counters_.fill(0);
    return 0;
  }
  // Items below this one start afresh, while shallower counters stay, so a parent list continues
  // after its nested items.
  for (std::size_t deeper = level + 1; deeper < counters_.size(); ++deeper)
    counters_[deeper] = 0;
  if (line.list != ListKind::ordered) {
    counters_[level] = 0;
    return 0;
  }
  return ++counters_[level];
}

std::string listMarker(const LineFormat& line, int number) {
  switch (line.list) {
    case ListKind::ordered:
      // The styles repeat every three levels: at indent 4, item 3 is "c.", and at indent 5, item 4
      // is "iv.".
      switch (line.indent % 3) {
        case 1:
          return alphaLower(number) + ".";
        case 2:
          return romanLower(number) + ".";
        default:
          return std::to_string(number) + ".";
      }
    case ListKind::bullet:
      return line.indent % 2 == 0 ? "•" : "◦";
    case ListKind::checked:
      return "☑";
    case ListKind::unchecked:
      return "☐";
    case ListKind::none:
      break;
  }
  return "";
}

bool lineHasFormat(const Json& lineAttributes, std::string_view key, const Json& value) {
  const Json* present = find(lineAttributes, key);
  if (!present)
    return false;
  // This holds in one direction only: asking for "checked" needs an exact match.
  if (key == "list" && value == "unchecked")
    return *present == "unchecked" || *present == "checked";
  // `value` is not compared for this key, so one language cannot be told from another here.
  if (key == "code-block")  // a code block with a language is one too
    return lineFormatOf(lineAttributes).codeBlock;
  return *present == value;
}

bool toggleTurnsOn(const std::vector<Json>& lines, std::string_view key, const Json& value) {
  // One answer covers the whole selection, so a mixed selection is turned on. An empty selection
  // gives false, because all_of holds for no elements.
  return !std::all_of(lines.begin(), lines.end(),
                      [&](const Json& line) { return lineHasFormat(line, key, value); });
}

Json withLineFormat(const Json& lineAttributes, std::string_view key, const Json& value, bool on) {
  // Removal goes by key alone, so turning off the checklist also clears a "checked" item.
  if (!on)
    return withAttribute(lineAttributes, key, nullptr);
  // Returning early is what preserves "checked" or a code block's language, which setting `value`
  // below would overwrite.
  if (lineHasFormat(lineAttributes, key, value))
    return canonicalAttributes(lineAttributes);
  Json changed = lineAttributes.is_object() ? lineAttributes : Json::object();
  for (std::string_view other : kExclusiveLineKeys) {
    if (other != key)
      changed.erase(std::string(other));
  }
  return withAttribute(changed, key, value);
}

Json lineAfterEnterAtEnd(const Json& lineAttributes) {
  Json changed = withAttribute(lineAttributes, "header", nullptr);
  // `list` points into `changed`, so it must not be read once `changed` has been assigned again.
  if (const Json* list = find(changed, "list"); list && *list == "checked")
    changed = withAttribute(changed, "list", "unchecked");
  return changed;
}

Json lineEndingList(const Json& lineAttributes) {
  return withAttribute(withAttribute(lineAttributes, "list", nullptr), "indent", nullptr);
}

}  // namespace zorv
