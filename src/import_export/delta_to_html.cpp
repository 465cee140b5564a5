/*
 * Converts Delta operations into HTML in stages. convertOps checks the attributes and splits texts
 * at line feeds, pairOpsWithTheirBlock gathers the pieces into lines and paragraphs,
 * mergeSameStyleBlocks joins neighbouring lines of one style, nestLists builds the list trees, and
 * Renderer writes the tags. The groups hold plain pointers into the vector that convertOps
 * returned, so that vector must stay alive and unchanged until rendering ends. Attribute values
 * are checked or encoded when they are read; text is encoded only when it is written.
 */
#include "import_export/delta_to_html.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "documents/text_helpers.h"
#include "documents/unicode_text.h"
#include "structured/index_list_tables.h"

// The structure follows the reference converter closely (operations split at line feeds, paired
// with the line feed that carries their block attributes, same-style blocks merged, lists nested
// by indent), because its output is what earlier exports and previews hold.
namespace zorv {
namespace {

constexpr std::string_view kNewLine = "\n";
constexpr std::string_view kBr = "<br/>";
constexpr std::string_view kCheckedStyle =
    "list-style-type:'☒';padding-left: 0.5em;text-decoration: line-through;";
constexpr std::string_view kUncheckedStyle = "list-style-type:'☐';padding-left: 0.5em;";

// ---- values as the reference's JavaScript sees them ----

bool isTruthy(const Json& value) {
  // Arrays and objects fall to the default and count as true even when empty, as in JavaScript. A
  // text is false only when it is empty, so "0" and "false" are true.
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return false;
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      return number != 0 && !std::isnan(number);
    }
    case Json::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    default:
      return true;
  }
}

// The text a value turns into when JavaScript appends it to "".
std::string jsString(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      // A whole float loses its fraction, as JavaScript prints it: 2.0 becomes "2", while 2.5 goes
      // to dump(). The bound keeps the cast within the range of the integer type, and the finite
      // check keeps infinity and NaN away from it.
      if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
        return std::to_string(static_cast<std::int64_t>(number));
      return value.dump();
    }
    case Json::value_t::array: {
      std::string joined;
      // A null element adds nothing, but its comma stays: [1,null,2] becomes "1,,2".
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0)
          joined += ',';
        if (!value[i].is_null())
          joined += jsString(value[i]);
      }
      return joined;
    }
    case Json::value_t::object:
      return "[object Object]";
    default:
      return value.dump();
  }
}

// Number(value) for numbers, numeric texts and booleans; anything else is no number.
std::optional<double> jsNumber(const Json& value) {
  if (value.is_number())
    return value.get<double>();
  if (value.is_boolean())
    return value.get<bool>() ? 1.0 : 0.0;
  if (!value.is_string())
    return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r')))
    text.remove_suffix(1);
  // A blank text counts as 0, as Number("") does. It still gives no level, because boundedLevel
  // refuses what is below 1.
  if (text.empty())
    return 0.0;
  // from_chars accepts a leading minus but no plus, so the plus is taken off here and "+2" reads
  // as 2.
  if (text.front() == '+')
    text.remove_prefix(1);
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must use up the whole text: "2px" stops at the "p" and is no number.
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return number;
}

// A whole number from 1 to `limit` (larger ones are cut to it); other values are dropped rather
// than written into tag names and styles as the reference would.
int boundedLevel(const Json& value, int limit) {
  const std::optional<double> number = jsNumber(value);
  // Written as a negated comparison so that NaN is refused too. With a limit of 6, the text "3"
  // gives 3, 2.5 gives 0 and 7 gives 6. The cut to the limit comes before the cast, so a huge or
  // infinite number cannot overflow the int.
  if (!number || !(*number >= 1) || *number != std::floor(*number))
    return 0;
  return static_cast<int>(std::min(*number, static_cast<double>(limit)));
}

// ---- the reference's attribute checks ----

bool isAsciiLetter(UChar32 c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(UChar32 c) {
  return c >= '0' && c <= '9';
}

// JavaScript's \s.
bool isJsSpace(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// ^[allowed]{1,maxLength}$
template <typename Allowed>
bool consistsOf(std::string_view text, std::size_t maxLength, Allowed allowed) {
  // The length is counted in code points, not bytes, so a no-break space counts as one although
  // UTF-8 needs two bytes for it. An empty text is refused.
  std::size_t length = 0;
  bool ok = true;
  forEachCodePoint(text, [&](UChar32 c) {
    ++length;
    ok = ok && allowed(c);
  });
  return ok && length >= 1 && length <= maxLength;
}

bool isHexDigit(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isValidHexColor(std::string_view text) {
  // The sizes are the "#" plus three or six digits, as in "#fff" and "#ffcc00".
  return (text.size() == 4 || text.size() == 7) && text.front() == '#' &&
         std::all_of(text.begin() + 1, text.end(), isHexDigit);
}

bool isValidColorLiteral(std::string_view text) {
  // The word is not looked up in a list of color names: one to fifty ASCII letters are enough.
  return consistsOf(text, 50, isAsciiLetter);
}

// One to three digits worth at most 255.
bool takeRgbComponent(std::string_view& text) {
  std::size_t digits = 0;
  // Counting goes on to a fourth digit to tell "1234" from a valid component; otherwise the scan
  // would stop at "123" and leave the "4" for the caller. "255" is accepted, "256" fails on its
  // value.
  while (digits < text.size() && digits < 4 && isAsciiDigit(text[digits]))
    ++digits;
  if (digits == 0 || digits > 3)
    return false;
  int value = 0;
  std::from_chars(text.data(), text.data() + digits, value);
  // The view belongs to the caller and moves past the digits, so the next check starts right
  // behind them.
  text.remove_prefix(digits);
  return value <= 255;
}

void skipJsSpaces(std::string_view& text) {
  while (!text.empty()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t next = 0;
    UChar32 c;
    // Four bytes are the longest UTF-8 sequence, so looking no further finds one whole code point
    // and keeps the length within 32 bits.
    U8_NEXT_OR_FFFD(bytes, next, static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 4)),
                    c);
    if (!isJsSpace(c))
      return;
    text.remove_prefix(static_cast<std::size_t>(next));
  }
}

bool isValidRgbColor(std::string_view text) {
  if (text.size() < 4)
    return false;
  std::string prefix(text.substr(0, 4));
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (prefix != "rgb(")
    return false;
  text.remove_prefix(4);
  // The first two components need a comma right behind them, and white space is allowed only after
  // that comma. "RGB(1, 2,3)" passes: the prefix is compared in lower case, 1 and 2 are taken
  // here, and 3 must be followed by ")" and nothing else. "rgb(1 ,2,3)" fails at the space.
  for (int i = 0; i < 2; ++i) {
    if (!takeRgbComponent(text) || text.empty() || text.front() != ',')
      return false;
    text.remove_prefix(1);
    skipJsSpaces(text);
  }
  return takeRgbComponent(text) && text == ")";
}

bool isValidColor(std::string_view text) {
  return isValidHexColor(text) || isValidColorLiteral(text) || isValidRgbColor(text);
}

bool isValidFontName(std::string_view text) {
  return consistsOf(text, 30, [](UChar32 c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || isJsSpace(c) || c == '-';
  });
}

bool isValidSize(std::string_view text) {
  return consistsOf(text, 20,
                    [](UChar32 c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '-'; });
}

// ^[0-9]*(px|em|%)?$
bool isValidWidth(std::string_view text) {
  // The digits may be missing, so "px" alone passes, and a bare "120" needs no unit. "12pt" is
  // refused. An empty text would pass as well, but sanitizeAttributes drops empty values before it
  // asks.
  std::size_t digits = 0;
  while (digits < text.size() && isAsciiDigit(text[digits]))
    ++digits;
  const std::string_view unit = text.substr(digits);
  return unit.empty() || unit == "px" || unit == "em" || unit == "%";
}

bool isValidTarget(std::string_view text) {
  return consistsOf(text, 50, [](UChar32 c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '-';
  });
}

bool isValidRel(std::string_view text) {
  return consistsOf(text, 250,
                    [](UChar32 c) { return isAsciiLetter(c) || isJsSpace(c) || c == '-'; });
}

bool isValidLanguage(std::string_view text) {
  return consistsOf(text, 50, [](UChar32 c) {
    return isAsciiLetter(c) || isJsSpace(c) || c == '-' || c == '\\' || c == '/' || c == '+';
  });
}

// ---- text and link encoding ----

// Text is decoded first, so entities already in it are not encoded twice; like the reference,
// the replacements run one after another.
std::string encodeHtml(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&", "&amp;"},   {"<", "&lt;"},   {">", "&gt;"},
      {"\"", "&quot;"}, {"'", "&#x27;"}, {"/", "&#x2F;"},
  };
  for (const auto& [character, entity] : kEntities)
    text = replaceAll(std::move(text), entity, character);
  // The ampersand is first in the table because the later entities bring ampersands of their own:
  // replaced last, it would turn "&lt;" into "&amp;lt;". Both "a & b" and "a &amp; b" come out as
  // "a &amp; b".
  for (const auto& [character, entity] : kEntities)
    text = replaceAll(std::move(text), character, entity);
  return text;
}

// Like text, an address is decoded first: "?a=1&amp;b=2" keeps a single "&amp;".
std::string encodeLink(std::string_view text) {
  // Unlike the table for text, this one leaves the slash alone, so the path of an address stays as
  // written, and it adds the parentheses. The ampersand has to be first here too.
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&", "&amp;"},  {"<", "&lt;"},  {">", "&gt;"},  {"\"", "&quot;"},
      {"'", "&#x27;"}, {"(", "&#40;"}, {")", "&#41;"},
  };
  std::string encoded = decodeLinkEntities(text);
  for (const auto& [character, entity] : kEntities)
    encoded = replaceAll(std::move(encoded), character, entity);
  return encoded;
}

std::string safeHref(const Json& value) {
  // The address is sanitized before it is encoded, so the check sees the address and not its
  // entities. startTag writes the result between quotes without further encoding, so the quotes in
  // it must be encoded by now.
  return encodeLink(sanitizeLinkUrl(jsString(value)));
}

// ---- operations ----

enum class InsertKind { text, image, video, formula, custom };

// The attributes in checked form, where an empty text, false or 0 means that the attribute is
// absent. The texts go into tags and styles as they are, so a new text field needs a check or an
// encoding in sanitizeAttributes, as the present ones have.
struct Attributes {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool code = false;
  bool blockquote = false;
  bool renderAsBlock = false;
  bool codeBlock = false;
  std::optional<std::string> codeLanguage;
  std::string color;
  std::string background;
  std::string font;
  std::string size;
  std::string width;
  std::string link;
  std::string target;
  std::string rel;
  std::string script;
  std::string list;
  std::string align;
  std::string direction;
  int header = 0;
  int indent = 0;
};

// One shared object for operations without attributes. As it is the default of InsertOp, the
// attributes pointer is not null, and the methods below read through it without a check.
const std::shared_ptr<const Attributes>& noAttributes() {
  static const auto none = std::make_shared<const Attributes>();
  return none;
}

// One piece of the document. The value depends on the kind: raw text or a single line feed, an
// address already encoded for an attribute, the raw source of a formula, or nothing for a custom
// embed. Raw values are encoded by htmlParts or renderBlock, so encoding them earlier would be
// wrong.
struct InsertOp {
  InsertKind kind = InsertKind::text;
  std::string value;
  // Shared by the pieces of one operation: operations are many and their attributes large.
  std::shared_ptr<const Attributes> attributes = noAttributes();

  bool isText() const { return kind == InsertKind::text; }
  bool isImage() const { return kind == InsertKind::image; }
  bool isVideo() const { return kind == InsertKind::video; }
  bool isFormula() const { return kind == InsertKind::formula; }
  bool isCustomEmbed() const { return kind == InsertKind::custom; }
  bool isCustomEmbedBlock() const { return isCustomEmbed() && attributes->renderAsBlock; }
  bool isJustNewline() const { return isText() && value == kNewLine; }
  bool isLink() const { return isText() && !attributes->link.empty(); }
  bool isOrderedList() const { return attributes->list == "ordered"; }
  bool isBulletList() const { return attributes->list == "bullet"; }
  bool isCheckedList() const { return attributes->list == "checked"; }
  bool isUncheckedList() const { return attributes->list == "unchecked"; }
  bool isACheckList() const { return isCheckedList() || isUncheckedList(); }
  bool isList() const { return !attributes->list.empty(); }
  bool isBlockAttribute() const {
    return !attributes->align.empty() || !attributes->direction.empty() || attributes->indent != 0;
  }
  // Judged by the attributes alone, not by the value: usually the operation is the line feed that
  // ends a line, but an image with an "align" attribute counts as well.
  bool isContainerBlock() const {
    return attributes->blockquote || isList() || attributes->codeBlock || attributes->header != 0 ||
           isBlockAttribute();
  }
  bool isInline() const { return !(isContainerBlock() || isVideo() || isCustomEmbedBlock()); }
  // Checked and unchecked items belong to one list, so ticking an item does not split it. Indent
  // is not compared here; nestLists does that where it matters.
  bool isSameListAs(const InsertOp& other) const {
    return other.isList() &&
           (attributes->list == other.attributes->list || (other.isACheckList() && isACheckList()));
  }
  bool hasSameAdiAs(const InsertOp& other) const {
    return attributes->align == other.attributes->align &&
           attributes->direction == other.attributes->direction &&
           attributes->indent == other.attributes->indent;
  }
};

const InsertOp& newLineOp() {
  static const InsertOp op{.kind = InsertKind::text, .value = std::string(kNewLine)};
  return op;
}

// Reads the known keys one by one and ignores the rest, so an unknown attribute cannot reach the
// output. A value that fails its check leaves the field at its default instead of failing the
// whole operation.
Attributes sanitizeAttributes(const Json& dirty) {
  Attributes clean;
  if (!dirty.is_object())
    return clean;
  const auto get = [&](std::string_view key) -> const Json* {
    const auto it = dirty.find(key);
    return it == dirty.end() ? nullptr : &*it;
  };
  const auto truthy = [&](std::string_view key) {
    const Json* value = get(key);
    return value && isTruthy(*value);
  };
  clean.bold = truthy("bold");
  clean.italic = truthy("italic");
  clean.underline = truthy("underline");
  clean.strike = truthy("strike");
  clean.code = truthy("code");
  clean.blockquote = truthy("blockquote");
  clean.renderAsBlock = truthy("renderAsBlock");

  // A checked text attribute: kept when truthy and accepted by the check.
  const auto checked = [&](std::string_view key, bool (*valid)(std::string_view)) {
    const Json* value = get(key);
    if (!value || !isTruthy(*value))
      return std::string();
    // The value is turned into text before the check, so the number 120 is accepted as the width
    // "120".
    std::string text = jsString(*value);
    return valid(text) ? text : std::string();
  };
  clean.color = checked("color", isValidColor);
  clean.background = checked("background", isValidColor);
  clean.font = checked("font", isValidFontName);
  clean.size = checked("size", isValidSize);
  clean.width = checked("width", isValidWidth);
  if (truthy("link"))
    clean.link = safeHref(*get("link"));
  // The reference reads these two only as texts.
  if (const Json* target = get("target");
      target && target->is_string() && isValidTarget(target->get<std::string>()))
    clean.target = target->get<std::string>();
  if (const Json* rel = get("rel"); rel && rel->is_string() && isValidRel(rel->get<std::string>()))
    clean.rel = rel->get<std::string>();
  // Any truthy value makes a code block, but only a text that passes the check names a language.
  // The value true gives a block without one, and so does "c#", as "#" is not allowed; "cpp" is
  // kept.
  if (truthy("code-block")) {
    clean.codeBlock = true;
    const Json& language = *get("code-block");
    if (language.is_string() && isValidLanguage(language.get<std::string>()))
      clean.codeLanguage = language.get<std::string>();
  }
  const auto oneOf = [&](std::string_view key, std::initializer_list<std::string_view> allowed) {
    const Json* value = get(key);
    if (!value || !value->is_string())
      return std::string();
    const std::string& text = value->get_ref<const std::string&>();
    return std::find(allowed.begin(), allowed.end(), text) != allowed.end() ? text : std::string();
  };
  clean.script = oneOf("script", {"sub", "super"});
  clean.list = oneOf("list", {"bullet", "ordered", "checked", "unchecked"});
  clean.align = oneOf("align", {"center", "right", "justify", "left"});
  clean.direction = oneOf("direction", {"rtl"});
  if (const Json* header = get("header"))
    clean.header = boundedLevel(*header, 6);
  // The limit also bounds the depth of nested lists: an inner list always has a larger indent than
  // the item above it, so renderList calls itself through at most 31 levels, for the indents 0 to
  // 30.
  if (const Json* indent = get("indent"))
    clean.indent = boundedLevel(*indent, 30);
  return clean;
}

std::optional<InsertOp> embedOp(const Json& insert) {
  // An empty object or array inserts nothing. Where an object has several known keys, image wins
  // over video and video over formula. A non-empty array, or an object with none of these keys,
  // becomes a custom embed without a value.
  if (insert.empty())
    return std::nullopt;
  if (insert.is_object()) {
    if (const auto it = insert.find("image"); it != insert.end())
      return InsertOp{.kind = InsertKind::image, .value = safeHref(*it)};
    if (const auto it = insert.find("video"); it != insert.end())
      return InsertOp{.kind = InsertKind::video, .value = safeHref(*it)};
    if (const auto it = insert.find("formula"); it != insert.end())
      return InsertOp{.kind = InsertKind::formula, .value = jsString(*it)};
  }
  return InsertOp{.kind = InsertKind::custom, .value = {}};
}

// Every string insert split into its lines and line feeds; empty, non-text and non-object
// inserts are dropped.
std::vector<InsertOp> convertOps(const std::vector<Json>& ops) {
  std::vector<InsertOp> result;
  // Operations are large; growing the vector step by step would copy them again and again.
  result.reserve(ops.size() + 1);
  for (const Json& op : ops) {
    if (!op.is_object())
      continue;
    const auto insert = op.find("insert");
    if (insert == op.end())
      continue;
    const auto attributes = op.find("attributes");
    // A function rather than a value, so the attributes are only checked for operations that are
    // kept.
    const auto clean = [&] {
      return attributes == op.end()
                 ? noAttributes()
                 : std::make_shared<const Attributes>(sanitizeAttributes(*attributes));
    };
    if (insert->is_object() || insert->is_array()) {
      if (std::optional<InsertOp> embed = embedOp(*insert)) {
        embed->attributes = clean();
        result.push_back(std::move(*embed));
      }
      continue;
    }
    if (!insert->is_string() || insert->get_ref<const std::string&>().empty())
      continue;
    const auto cleanAttributes = clean();
    const std::string& text = insert->get_ref<const std::string&>();
    std::size_t start = 0;
    // "a\n\nb" becomes the four pieces "a", "\n", "\n" and "b", all sharing one attributes object.
    // A line feed is always a piece of its own, which isJustNewline and the pairing of blocks rely
    // on.
    while (start < text.size()) {
      const std::size_t lineFeed = text.find('\n', start);
      const std::size_t end = lineFeed == std::string::npos ? text.size() : lineFeed;
      if (end > start)
        result.push_back({InsertKind::text, text.substr(start, end - start), cleanAttributes});
      if (lineFeed == std::string::npos)
        break;
      result.push_back({InsertKind::text, std::string(kNewLine), cleanAttributes});
      start = lineFeed + 1;
    }
  }
  return result;
}

// ---- groups ----

struct InlineGroup {
  std::vector<const InsertOp*> ops;
};

// One line with block attributes: op is the operation that carries them, ops is the content before
// it. After merging, ops may hold several lines with line feeds between them, and op is still that
// of the first line.
struct BlockGroup {
  const InsertOp* op = nullptr;
  std::vector<const InsertOp*> ops;
};

struct VideoItem {
  const InsertOp* op = nullptr;
};

struct BlotBlock {
  const InsertOp* op = nullptr;
};

struct ListGroup;

// One entry of a list, with the deeper list that belongs under it, or null. The pointer is shared
// because items are copied when lists are joined, and the copies have to keep their inner list.
struct ListItem {
  BlockGroup item;
  std::shared_ptr<ListGroup> innerList;
};

struct ListGroup {
  std::vector<ListItem> items;

  // Needs at least one item, which holds because nestLists creates each list with its first one.
  // This operation stands for the whole list when kind and indent are compared and when the list
  // tag is chosen.
  const InsertOp& firstOp() const { return *items.front().item.op; }
};

using Group =
    std::variant<InlineGroup, BlockGroup, VideoItem, BlotBlock, std::shared_ptr<ListGroup>>;

// Walking backwards, every block line feed takes the inline operations before it; the rest form
// inline groups.
std::vector<Group> pairOpsWithTheirBlock(const std::vector<InsertOp>& ops) {
  std::vector<Group> result;
  // Stricter than isInline: a plain line feed is refused too. A block thus takes only the text of
  // its own line, while an inline group runs on over plain line feeds and holds several lines.
  const auto canBeInBlock = [](const InsertOp& op) {
    return !(op.isJustNewline() || op.isCustomEmbedBlock() || op.isVideo() ||
             op.isContainerBlock());
  };
  for (std::size_t end = ops.size(); end > 0; --end) {
    const std::size_t i = end - 1;
    const InsertOp& op = ops[i];
    if (op.isVideo()) {
      result.emplace_back(VideoItem{&op});
      continue;
    }
    if (op.isCustomEmbedBlock()) {
      result.emplace_back(BlotBlock{&op});
      continue;
    }
    const bool block = op.isContainerBlock();
    std::size_t start = i;
    // Take "Hi", "\n", "Title" and a line feed with header 1. The last one is a block and reaches
    // back to "Title", where the plain line feed stops it. The next turn starts at that line feed
    // and collects "Hi" with it as an inline group.
    while (start > 0 && (block ? canBeInBlock(ops[start - 1]) : ops[start - 1].isInline()))
      --start;
    std::vector<const InsertOp*> slice;
    for (std::size_t k = start; k < i; ++k)
      slice.push_back(&ops[k]);
    if (block) {
      result.emplace_back(BlockGroup{&op, std::move(slice)});
    } else {
      slice.push_back(&op);
      result.emplace_back(InlineGroup{std::move(slice)});
    }
    // The loop's own decrement turns this into start, so the next turn begins just before the
    // operations taken here and each operation lands in one group.
    end = start + 1;
  }
  // The groups were found from the end, so they are put back into document order.
  std::reverse(result.begin(), result.end());
  return result;
}

bool mergesWithPrevious(const BlockGroup& group, const BlockGroup& previous) {
  const InsertOp& a = *group.op;
  const InsertOp& b = *previous.op;
  // Code lines must agree on the language, and two lines without a language agree as well; their
  // align, direction and indent are not compared. Quotes and headers must match in those three.
  // List lines are left to nestLists.
  const bool codeBlocks = a.attributes->codeBlock && b.attributes->codeBlock &&
                          a.attributes->codeLanguage == b.attributes->codeLanguage;
  const bool quotes = a.attributes->blockquote && b.attributes->blockquote && a.hasSameAdiAs(b);
  const bool headers = a.attributes->header != 0 && a.attributes->header == b.attributes->header &&
                       a.hasSameAdiAs(b);
  return codeBlocks || quotes || headers;
}

// Consecutive code blocks of one language, quotes and headers of one kind become one block whose
// lines are separated by line feeds.
std::vector<Group> mergeSameStyleBlocks(std::vector<Group> groups) {
  std::vector<Group> result;
  // Points at the preceding line in groups, not at the merged block in result. It is set only
  // while the last entry of result is a block, so a match means that result.back() is the one to
  // extend.
  const BlockGroup* previous = nullptr;
  bool previousOpen = false;  // the previous block still waits for the line feed after it
  for (Group& group : groups) {
    auto* block = std::get_if<BlockGroup>(&group);
    if (block && previous && mergesWithPrevious(*block, *previous)) {
      auto& merged = std::get<BlockGroup>(result.back());
      // The code lines "a", "" and "b" show the steps. "a" leaves the block open; the empty line
      // adds the line feed owed to "a" and one of its own, and closes it; "b" is then added
      // without another. The result is "a\n\nb".
      if (previousOpen)
        merged.ops.push_back(&newLineOp());
      if (block->ops.empty()) {
        merged.ops.push_back(&newLineOp());
        previousOpen = false;
      } else {
        merged.ops.insert(merged.ops.end(), block->ops.begin(), block->ops.end());
        previousOpen = true;
      }
      previous = block;
      continue;
    }
    if (block) {
      previousOpen = !block->ops.empty();
      previous = block;
      BlockGroup copy = *block;
      // An empty line gets a line feed as its content, which is rendered as a break. List items
      // pass through here as well, so this must run before nestLists wraps them into lists.
      if (copy.ops.empty())
        copy.ops.push_back(&newLineOp());
      result.emplace_back(std::move(copy));
    } else {
      previous = nullptr;
      result.push_back(std::move(group));
    }
  }
  return result;
}

// Deeper indents first, each list goes under the last item of the nearest earlier list with a
// smaller indent (joining the list already there). Lists with smaller indents move only after the
// deeper ones, so that nearest earlier list is the same as in the section as given: it is found
// for every list in one pass, and lists whose items change indent at every line stay linear.
std::vector<std::shared_ptr<ListGroup>> nestListSection(
    const std::vector<std::shared_ptr<ListGroup>>& section) {
  const auto indent = [&](std::size_t i) { return section[i]->firstOp().attributes->indent; };
  std::vector<std::optional<std::size_t>> parent(section.size());
  std::vector<std::size_t> shallower;  // earlier lists, indents rising towards the back
  for (std::size_t i = 0; i < section.size(); ++i) {
    // Lists that are as deep or deeper can be the parent neither of this list nor of a later one,
    // since this one is nearer. What remains at the back is the nearest earlier list with a
    // smaller indent. For the indents 0, 1, 2, 1 the parents are none, the first, the second and
    // the first.
    while (!shallower.empty() && indent(shallower.back()) >= indent(i))
      shallower.pop_back();
    if (!shallower.empty())
      parent[i] = shallower.back();
    shallower.push_back(i);
  }
  std::vector<std::size_t> placed;
  for (std::size_t i = 0; i < section.size(); ++i) {
    if (parent[i])
      placed.push_back(i);
  }
  // Stable, so lists of equal indent keep their document order when they are joined under one
  // item.
  std::stable_sort(placed.begin(), placed.end(),
                   [&](std::size_t a, std::size_t b) { return indent(a) > indent(b); });
  for (const std::size_t i : placed) {
    // The last item has to be the parent's own, which is why deeper lists go first. With the
    // indents 0, 1, 2, 1, joining the fourth list to the second too early would make the fourth's
    // item the last one, and the third list would end up under it.
    ListItem& parentItem = section[*parent[i]]->items.back();
    if (parentItem.innerList) {
      std::vector<ListItem>& items = parentItem.innerList->items;
      items.insert(items.end(), section[i]->items.begin(), section[i]->items.end());
    } else {
      parentItem.innerList = section[i];
    }
  }
  std::vector<std::shared_ptr<ListGroup>> nested;
  for (std::size_t i = 0; i < section.size(); ++i) {
    // A list with no shallower one before it stays on the top level: with the indents 2 and 1,
    // both do.
    if (!parent[i])
      nested.push_back(section[i]);
  }
  return nested;
}

std::vector<Group> nestLists(std::vector<Group> groups) {
  // Consecutive items of one list kind and indent form a list.
  std::vector<Group> lists;
  const BlockGroup* previous = nullptr;
  for (Group& group : groups) {
    const auto* block = std::get_if<BlockGroup>(&group);
    if (block && block->op->isList()) {
      // Each item is compared with the item just before it. A change of kind or indent, or any
      // other group in between, starts another list, and the pieces are put together again below.
      if (previous && block->op->isSameListAs(*previous->op) &&
          block->op->attributes->indent == previous->op->attributes->indent) {
        std::get<std::shared_ptr<ListGroup>>(lists.back())->items.push_back({*block, nullptr});
      } else {
        lists.emplace_back(std::make_shared<ListGroup>(ListGroup{{{*block, nullptr}}}));
      }
      previous = block;
    } else {
      previous = nullptr;
      lists.push_back(std::move(group));
    }
  }

  // Runs of lists are nested by indent.
  std::vector<Group> nested;
  for (std::size_t i = 0; i < lists.size();) {
    if (!std::holds_alternative<std::shared_ptr<ListGroup>>(lists[i])) {
      nested.push_back(std::move(lists[i++]));
      continue;
    }
    std::vector<std::shared_ptr<ListGroup>> section;
    while (i < lists.size() && std::holds_alternative<std::shared_ptr<ListGroup>>(lists[i]))
      section.push_back(std::get<std::shared_ptr<ListGroup>>(lists[i++]));
    // A single list has no other list to go under.
    if (section.size() > 1)
      section = nestListSection(section);
    nested.insert(nested.end(), section.begin(), section.end());
  }

  // Top-level lists of the same kind that now follow each other are one list.
  std::vector<Group> result;
  const ListGroup* previousList = nullptr;
  for (Group& group : nested) {
    auto* list = std::get_if<std::shared_ptr<ListGroup>>(&group);
    // The indent is deliberately left out: two bullet lists with the indents 2 and 1 both stay on
    // the top level and become one list here. An ordered list after a bullet list stays apart, and
    // so do lists with a paragraph between them.
    if (list && previousList && (*list)->firstOp().isSameListAs(previousList->firstOp())) {
      auto& target = std::get<std::shared_ptr<ListGroup>>(result.back());
      target->items.insert(target->items.end(), (*list)->items.begin(), (*list)->items.end());
      // The plain pointer stays valid, because nested still owns a list whose items were copied,
      // and result owns a list that was moved.
      previousList = list->get();
      continue;
    }
    previousList = list ? list->get() : nullptr;
    result.push_back(std::move(group));
  }
  return result;
}

// ---- one operation as HTML ----

struct TagAttribute {
  std::string key;
  std::string value;
};

// Values are written as they are, so they must arrive encoded or checked. An empty value leaves
// just the attribute's name, and an empty tag gives no text at all, which endTag matches.
std::string startTag(std::string_view tag, const std::vector<TagAttribute>& attributes = {}) {
  if (tag.empty())
    return "";
  std::string html = "<";
  html += tag;
  for (const TagAttribute& attribute : attributes) {
    html += ' ';
    html += attribute.key;
    if (!attribute.value.empty()) {
      html += "=\"";
      html += attribute.value;
      html += '"';
    }
  }
  html += tag == "img" || tag == "br" ? "/>" : ">";
  return html;
}

std::string endTag(std::string_view tag) {
  return tag.empty() ? "" : "</" + std::string(tag) + ">";
}

std::vector<std::string> cssStyles(const InsertOp& op) {
  const Attributes& a = *op.attributes;
  std::vector<std::string> styles;
  if (!a.color.empty())
    styles.push_back("color:" + a.color);
  if (!a.background.empty())
    styles.push_back("background-color:" + a.background);
  // Three em for each level, on the side where the text begins: indent 2 gives "padding-left:6em",
  // or "padding-right:6em" for right-to-left text.
  if (a.indent != 0) {
    styles.push_back(std::string("padding-") + (a.direction == "rtl" ? "right" : "left") + ":" +
                     std::to_string(a.indent * 3) + "em");
  }
  if (!a.align.empty())
    styles.push_back("text-align:" + a.align);
  if (a.direction == "rtl")
    styles.push_back(a.align.empty() ? "direction:rtl; text-align:inherit" : "direction:rtl");
  if (a.font == "serif") {
    styles.push_back("font-family: Georgia, Times New Roman, serif");
  } else if (a.font == "monospace") {
    styles.push_back("font-family: Monaco, Courier New, monospace");
  } else if (!a.font.empty()) {
    styles.push_back("font-family:" + a.font);
  }
  // Only these three names have a style; another size that passed the check adds nothing.
  if (a.size == "small") {
    styles.push_back("font-size: 0.75em");
  } else if (a.size == "large") {
    styles.push_back("font-size: 1.5em");
  } else if (a.size == "huge") {
    styles.push_back("font-size: 2.5em");
  }
  return styles;
}

std::vector<TagAttribute> linkAttributes(const InsertOp& op) {
  std::vector<TagAttribute> attributes{{"href", op.attributes->link}};
  attributes.push_back(
      {"target", op.attributes->target.empty() ? "_blank" : op.attributes->target});
  if (!op.attributes->rel.empty())
    attributes.push_back({"rel", op.attributes->rel});
  return attributes;
}

std::vector<TagAttribute> tagAttributes(const InsertOp& op) {
  const Attributes& a = *op.attributes;
  if (a.code && !op.isLink())
    return {};
  std::vector<TagAttribute> attributes;
  if (op.isImage()) {
    if (!a.width.empty())
      attributes.push_back({"width", a.width});
    attributes.push_back({"src", op.value});
    return attributes;
  }
  // A check list item gets its marker style and state and returns here, so its color, alignment
  // and other styles are not written.
  if (op.isACheckList()) {
    attributes.push_back(
        {"style", std::string(op.isCheckedList() ? kCheckedStyle : kUncheckedStyle)});
    attributes.push_back({"data-checked", op.isCheckedList() ? "true" : "false"});
    return attributes;
  }
  if (op.isFormula())
    return attributes;
  if (op.isVideo()) {
    attributes.push_back({"frameborder", "0"});
    attributes.push_back({"allowfullscreen", "true"});
    attributes.push_back({"src", op.value});
    return attributes;
  }
  if (const std::vector<std::string> styles = cssStyles(op); !styles.empty())
    attributes.push_back({"style", joinTexts(styles, ";")});
  if (a.codeBlock && a.codeLanguage) {
    attributes.push_back({"data-language", *a.codeLanguage});
    return attributes;
  }
  // Links are for inline text. A block element carries its styles and, for code, its language, but
  // no address.
  if (op.isContainerBlock())
    return attributes;
  if (op.isLink()) {
    const std::vector<TagAttribute> link = linkAttributes(op);
    attributes.insert(attributes.end(), link.begin(), link.end());
  }
  return attributes;
}

std::vector<std::string> tags(const InsertOp& op) {
  // A block gets a single tag, and the first match decides: quote, code, list, header, then a
  // paragraph for align, direction or indent alone. Inline text gets a tag for each format,
  // outermost first, so a bold link gives "a" and then "strong".
  const Attributes& a = *op.attributes;
  if (!op.isText())
    return {op.isVideo() ? "iframe" : op.isImage() ? "img" : "span"};
  if (a.blockquote)
    return {"blockquote"};
  if (a.codeBlock)
    return {"pre"};
  if (op.isList())
    return {"li"};
  if (a.header != 0)
    return {std::string(1, 'h').append(std::to_string(a.header))};
  if (op.isBlockAttribute())
    return {"p"};
  std::vector<std::string> inlineTags;
  if (!a.link.empty())
    inlineTags.push_back("a");
  if (!a.script.empty())
    inlineTags.push_back(a.script == "sub" ? "sub" : "sup");
  if (a.bold)
    inlineTags.push_back("strong");
  if (a.italic)
    inlineTags.push_back("em");
  if (a.strike)
    inlineTags.push_back("s");
  if (a.underline)
    inlineTags.push_back("u");
  if (a.code)
    inlineTags.push_back("code");
  return inlineTags;
}

struct HtmlParts {
  std::string openingTag;
  std::string content;
  std::string closingTag;
};

HtmlParts htmlParts(const InsertOp& op) {
  // A plain line feed stays a bare line feed without tags, even when it carries formats such as
  // bold; renderInline turns it into a break.
  if (op.isJustNewline() && !op.isContainerBlock())
    return {"", std::string(kNewLine), ""};
  std::vector<std::string> opTags = tags(op);
  std::vector<TagAttribute> attributes = tagAttributes(op);
  // Text with a style but no format of its own still needs an element to hold the style: red text
  // becomes a span.
  if (opTags.empty() && !attributes.empty())
    opTags.push_back("span");
  HtmlParts parts;
  std::vector<std::string> endTags;
  for (const std::string& tag : opTags) {
    const bool imageLink = tag == "img" && !op.attributes->link.empty();
    if (imageLink)
      parts.openingTag += startTag("a", linkAttributes(op));
    parts.openingTag += startTag(tag, attributes);
    // One entry for each opening tag, joined backwards below so that the tags close in the reverse
    // order. A linked image opens "a" and then "img"; the entries are an empty text and "</a>", as
    // an image has no closing tag.
    endTags.push_back(tag == "img" ? "" : endTag(tag));
    if (imageLink)
      endTags.push_back(endTag("a"));
    // Only the outermost tag carries the attributes: a bold link has its address on "a", and
    // "strong" stays bare.
    attributes.clear();
  }
  for (auto it = endTags.rbegin(); it != endTags.rend(); ++it)
    parts.closingTag += *it;
  // For a block, the value is just the line feed that carries the attributes; the content comes
  // from the group. Images and videos have their address in the "src" attribute.
  if (!op.isContainerBlock() && (op.isText() || op.isFormula()))
    parts.content = encodeHtml(op.value);
  return parts;
}

// ---- rendering ----

class Renderer {
 public:
  std::string render(const std::vector<Group>& groups) {
    std::string html;
    for (const Group& group : groups) {
      if (const auto* inlines = std::get_if<InlineGroup>(&group)) {
        html += renderInlines(inlines->ops, true);
      } else if (const auto* block = std::get_if<BlockGroup>(&group)) {
        html += renderBlock(*block);
      } else if (const auto* list = std::get_if<std::shared_ptr<ListGroup>>(&group)) {
        html += renderList(**list);
      } else if (const auto* video = std::get_if<VideoItem>(&group)) {
        const HtmlParts parts = htmlParts(*video->op);
        html += parts.openingTag + parts.content + parts.closingTag;
      }
      // Embeds of unknown kinds shown as blocks have no HTML form.
    }
    return html;
  }

 private:
  static std::string renderInline(const InsertOp& op) {
    if (op.isCustomEmbed())
      return "";
    // Only text breaks lines: a line feed in an attribute value stays inside its quotes.
    const HtmlParts parts = htmlParts(op);
    // The content is encoded before this point, so the breaks put in here stay tags.
    return parts.openingTag + replaceAll(parts.content, kNewLine, kBr) + parts.closingTag;
  }

  static std::string renderInlines(const std::vector<const InsertOp*>& ops, bool paragraph) {
    std::string html;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      // The line feed that ends the last line has done its work.
      if (i > 0 && i + 1 == ops.size() && ops[i]->isJustNewline())
        continue;
      html += renderInline(*ops[i]);
    }
    return paragraph ? "<p>" + html + "</p>" : html;
  }

  static std::string renderBlock(const BlockGroup& block) {
    const HtmlParts parts = htmlParts(*block.op);
    std::string inner;
    if (block.op->attributes->codeBlock) {
      for (const InsertOp* op : block.ops) {
        if (!op->isCustomEmbed())
          inner += op->value;
      }
      // Inline formats are ignored in code: the raw values are joined and encoded once. The line
      // feeds stay, since a "pre" element shows them as they are.
      return parts.openingTag + encodeHtml(std::move(inner)) + parts.closingTag;
    }
    for (const InsertOp* op : block.ops)
      inner += renderInline(*op);
    // The break keeps a line visible when its content gives no HTML, such as a line that holds
    // only a custom embed.
    return parts.openingTag + (inner.empty() ? std::string(kBr) : inner) + parts.closingTag;
  }

  static std::string_view listTag(const InsertOp& op) {
    if (op.isOrderedList())
      return "ol";
    // Check lists share "ul" with bullet lists; their markers come from the style of each item.
    return op.isList() ? "ul" : "";
  }

  static std::string renderList(const ListGroup& list) {
    const std::string_view tag = listTag(list.firstOp());
    std::string html = startTag(tag);
    for (const ListItem& item : list.items)
      html += renderListItem(item);
    return html + endTag(tag);
  }

  static std::string renderListItem(const ListItem& item) {
    // Nesting already shows the indent; the item itself gets no padding.
    InsertOp op = *item.item.op;
    // The attributes are constant and shared with other pieces, so the indent is cleared in a
    // copy.
    Attributes attributes = *op.attributes;
    attributes.indent = 0;
    op.attributes = std::make_shared<const Attributes>(std::move(attributes));
    const HtmlParts parts = htmlParts(op);
    // The inner list goes inside the item's own element, after its text, as nested HTML lists
    // require.
    return parts.openingTag + renderInlines(item.item.ops, false) +
           (item.innerList ? renderList(*item.innerList) : "") + parts.closingTag;
  }
};

}  // namespace

std::string deltaToHtml(const std::vector<Json>& ops, bool withHtmlWrapper) {
  // Kept in a variable because the groups point into it; passing the call's result straight on
  // would leave them dangling.
  const std::vector<InsertOp> insertOps = convertOps(ops);
  const std::vector<Group> groups =
      nestLists(mergeSameStyleBlocks(pairOpsWithTheirBlock(insertOps)));
  std::string html = Renderer().render(groups);
  return withHtmlWrapper ? htmlPage(html) : html;
}

std::string htmlPage(std::string_view fragment) {
  // The fragment is inserted without encoding, so it must be HTML already.
  return "<!DOCTYPE html><html>\n  <head>\n  <meta charset=\"UTF-8\">\n  "
         "<title>Минимальная страница</title>\n  </head>\n  <body>" +
         std::string(fragment) + "</body>\n  </html>";
}

std::string clipboardHtml(const std::vector<Json>& ops) {
  // The pre-wrap style keeps runs of spaces and leading spaces, which HTML would otherwise
  // collapse on pasting.
  return "<meta charset=\"utf-8\"><div style=\"white-space:pre-wrap\">" + deltaToHtml(ops) +
         "</div>";
}

}  // namespace zorv
