/*
 * Turns Delta operations into Markdown in two stages: deltaLines cuts them into Lines, each with
 * raw inline pieces and a block kind, and deltaToMarkdown walks the Lines, groups neighbouring
 * code, quote or list lines and joins the non-empty blocks with blank lines. Outside code blocks,
 * inline content goes through InlineWriter, which normalises the pieces, writes them as tokens
 * while a stack tracks the open marks, and then switches off emphasis that a reader would not
 * recognise. Escaping waits until a piece is written, so the earlier steps can compare, merge and
 * trim plain text. Code blocks skip the writer and take their text as it is.
 */
#include "import_export/delta_to_markdown.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>

#include "documents/delta_text.h"
#include "documents/unicode_text.h"
#include "structured/index_list_tables.h"

namespace zorv {
namespace {

// ---- the Delta as lines ----

struct Marks {
  bool bold = false;
  bool italic = false;
  bool strike = false;
  std::string link;

  // mergeEqualNeighbours joins text only when this holds. A new mark must also be handled in
  // inlineMarks, commonMarks and hasMark, or it is lost on the way to the writer.
  bool operator==(const Marks&) const = default;
};

enum class PieceKind { text, code, image, video, formula };

// The text is raw, not yet escaped. Text and code pieces hold no line feed because deltaLines
// splits at them, but a formula may still contain some.
struct Piece {
  PieceKind kind = PieceKind::text;
  std::string text;  // the text, or the target of an image or video
  Marks marks;
};

enum class BlockKind { paragraph, header, quote, code, list };
enum class ListKind { bullet, ordered, task };

// The defaults describe a plain paragraph, which is what a line stays when its line feed has no
// block attribute. The fields after the block kind mean something only for the kind they belong
// to.
struct Line {
  std::vector<Piece> pieces;
  BlockKind block = BlockKind::paragraph;
  int header = 0;
  ListKind listKind = ListKind::bullet;
  bool checked = false;
  int indent = 0;
  std::string codeLanguage;
};

// Follows JavaScript's idea of truth: 0, "", null and false are off, while arrays and objects are
// on even when empty. The string "false" is therefore on.
bool isTruthy(const Json& value) {
  if (value.is_boolean())
    return value.get<bool>();
  if (value.is_number())
    return value.get<double>() != 0;
  if (value.is_string())
    return !value.get_ref<const std::string&>().empty();
  return !value.is_null();
}

// The pointer leads into the attributes and is valid only as long as they are. Attributes that are
// not an object count as having no keys.
const Json* attribute(const Json& attributes, std::string_view key) {
  if (!attributes.is_object())
    return nullptr;
  const auto it = attributes.find(key);
  return it == attributes.end() ? nullptr : &*it;
}

bool flag(const Json& attributes, std::string_view key) {
  const Json* value = attribute(attributes, key);
  return value && isTruthy(*value);
}

std::string textAttribute(const Json& attributes, std::string_view key) {
  const Json* value = attribute(attributes, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A whole number from 1 to limit (cut to it), from a number or a numeric text; else 0.
int level(const Json& attributes, std::string_view key, int limit) {
  const Json* value = attribute(attributes, key);
  if (!value)
    return 0;
  double number = 0;
  if (value->is_number()) {
    number = value->get<double>();
  } else if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    // Three digits at most keep std::stoi within range. A longer text such as "1000" gives 0,
    // whereas the number 1000 is cut to the limit.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
      return 0;
    number = std::stoi(text);
  } else {
    return 0;
  }
  // Written as a negation so that NaN is refused too. A fraction such as 2.5 gives 0 instead of
  // being rounded.
  if (!(number >= 1) || number != std::floor(number))
    return 0;
  // The cut happens while the value is still a double, since converting a huge double to int would
  // be undefined.
  return static_cast<int>(std::min(number, static_cast<double>(limit)));
}

// Info strings keep only characters that cannot end the fence line or confuse a renderer.
std::string codeLanguage(const Json& attributes) {
  // A code-block attribute of true is not a string, so it gives an empty language and a bare
  // fence. One unsuitable character drops the whole name: "c++" stays, "my lang" becomes "".
  std::string language = textAttribute(attributes, "code-block");
  const bool plain = std::all_of(language.begin(), language.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '+' || c == '#' || c == '.';
  });
  return plain ? language : std::string();
}

// The first match wins, in the order quote, code, list, header: a line marked as both quote and
// header becomes a quote. An unknown list value falls through to the header test.
void applyBlockAttributes(Line& line, const Json& attributes) {
  const std::string list = textAttribute(attributes, "list");
  if (flag(attributes, "blockquote")) {
    line.block = BlockKind::quote;
  } else if (flag(attributes, "code-block")) {
    line.block = BlockKind::code;
    line.codeLanguage = codeLanguage(attributes);
  } else if (list == "bullet" || list == "ordered" || list == "checked" || list == "unchecked") {
    line.block = BlockKind::list;
    line.listKind = list == "bullet"    ? ListKind::bullet
                    : list == "ordered" ? ListKind::ordered
                                        : ListKind::task;
    line.checked = list == "checked";
    line.indent = level(attributes, "indent", 30);
  } else if (const int header = level(attributes, "header", 6); header > 0) {
    line.block = BlockKind::header;
    line.header = header;
  }
}

Marks inlineMarks(const Json& attributes) {
  return {.bold = flag(attributes, "bold"),
          .italic = flag(attributes, "italic"),
          .strike = flag(attributes, "strike"),
          .link = textAttribute(attributes, "link")};
}

// The first non-empty string among image, video and formula decides the kind. Any other embed
// gives nullopt, and deltaLines then skips the operation without starting a line for it.
std::optional<Piece> embedPiece(const Json& insert, const Json& attributes) {
  if (!insert.is_object())
    return std::nullopt;
  const auto text = [&](std::string_view key) -> std::optional<std::string> {
    const auto it = insert.find(key);
    if (it == insert.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
      return std::nullopt;
    return it->get<std::string>();
  };
  if (auto image = text("image"))
    return Piece{.kind = PieceKind::image, .text = *image, .marks = inlineMarks(attributes)};
  if (auto video = text("video"))
    return Piece{.kind = PieceKind::video, .text = *video, .marks = inlineMarks(attributes)};
  if (auto formula = text("formula"))
    return Piece{.kind = PieceKind::formula, .text = *formula, .marks = inlineMarks(attributes)};
  return std::nullopt;
}

// A lone carriage return would end a Markdown line where the document has none.
std::string withoutCarriageReturns(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

// Operations split at their line feeds; each line feed's attributes give its line's block.
std::vector<Line> deltaLines(const std::vector<Json>& ops) {
  std::vector<Line> lines;
  Line current;
  bool open = false;  // text waits for its line feed
  for (const Json& op : ops) {
    if (!op.is_object())
      continue;
    const auto insert = op.find("insert");
    if (insert == op.end())
      continue;
    // A lasting empty object lets the reference below bind without copying the attributes of each
    // operation.
    static const Json kNoAttributes = Json::object();
    const auto found = op.find("attributes");
    const Json& attributes = found == op.end() ? kNoAttributes : *found;
    if (!insert->is_string()) {
      if (std::optional<Piece> piece = embedPiece(*insert, attributes)) {
        current.pieces.push_back(std::move(*piece));
        open = true;
      }
      continue;
    }
    const std::string& text = insert->get_ref<const std::string&>();
    const Marks marks = inlineMarks(attributes);
    const PieceKind kind = flag(attributes, "code") ? PieceKind::code : PieceKind::text;
    std::size_t start = 0;
    // "a\nb" gives a line with "a" and leaves "b" in current for later operations. After a final
    // line feed start equals the size, nothing more is found, and the break ends the loop.
    while (start <= text.size()) {
      const std::size_t lineFeed = text.find('\n', start);
      const std::size_t end = lineFeed == std::string::npos ? text.size() : lineFeed;
      if (end > start) {
        current.pieces.push_back({.kind = kind,
                                  .text = withoutCarriageReturns(text.substr(start, end - start)),
                                  .marks = marks});
        open = true;
      }
      if (lineFeed == std::string::npos)
        break;
      // The block comes from the operation that holds the line feed, even if the line's pieces
      // came from earlier operations with other attributes. Several line feeds in one operation
      // give all their lines the same block.
      applyBlockAttributes(current, attributes);
      lines.push_back(std::move(current));
      // Moving from a Line leaves its plain fields, such as block and header, as they were.
      // Without this reset the next line would inherit them.
      current = Line{};
      open = false;
      start = lineFeed + 1;
    }
  }
  // Content after the last line feed has no block attributes to read, so it becomes a paragraph.
  if (open)
    lines.push_back(std::move(current));
  return lines;
}

// ---- escaping ----

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Characters that can open or close inline markup anywhere in a line.
bool isInlineSpecial(char c) {
  static constexpr std::string_view kSpecial = "\\`*_[]<>~&|#";
  return kSpecial.find(c) != std::string_view::npos;
}

// Works byte by byte, which UTF-8 allows because the bytes of a multi-byte character are never
// ASCII. Line breaks become spaces, so the result stays on one line: "a*b" gives "a\*b".
std::string escapeInline(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      escaped += ' ';
      continue;
    }
    if (isInlineSpecial(c))
      escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// What would make a list item, thematic break or setext underline at the start of a line.
void escapeLineStart(std::string& escaped) {
  if (escaped.empty())
    return;
  // Expects text that escapeInline has already handled: '*', '#' and '>' have their backslash by
  // then, which leaves these three.
  if (escaped.front() == '-' || escaped.front() == '+' || escaped.front() == '=') {
    escaped.insert(0, 1, '\\');
    return;
  }
  std::size_t digits = 0;
  while (digits < escaped.size() && isAsciiDigit(escaped[digits]))
    ++digits;
  // "1. x" becomes "1\. x". CommonMark list numbers have at most nine digits, so a longer run
  // cannot start an item, and digits with nothing after them need no escape.
  if (digits > 0 && digits <= 9 && digits < escaped.size() &&
      (escaped[digits] == '.' || escaped[digits] == ')'))
    escaped.insert(digits, 1, '\\');
}

std::string codeSpan(std::string_view code) {
  if (code.empty())
    return "";
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char c : code) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // Backslashes do not work inside a code span, so the fence must be longer than any run of
  // backticks in it: code holding "``" gets three.
  const std::string fence(longest + 1, '`');
  const bool allSpaces = code.find_first_not_of(' ') == std::string_view::npos;
  // A backtick at either end would merge with the fence. CommonMark also strips one space from
  // both ends when both have one and the span is not all spaces, so an extra pair is added for it
  // to remove.
  const bool pad = code.front() == '`' || code.back() == '`' ||
                   (!allSpaces && code.front() == ' ' && code.back() == ' ');
  const std::string padding = pad ? " " : "";
  return fence + padding + std::string(code) + padding + fence;
}

// A link destination: sanitized, entities already in it read as in the HTML export, control
// characters percent-encoded, and in angle brackets when it holds spaces or brackets.
std::string linkDestination(std::string_view target) {
  const std::string url = decodeLinkEntities(sanitizeLinkUrl(target));
  // An empty target is written as <>, and one with a space needs the brackets because a bare
  // destination ends at white space.
  const bool pointy = url.empty() || url.find_first_of(" <>") != std::string::npos;
  std::string destination = pointy ? "<" : "";
  for (const char c : url) {
    // Where char is signed, the bytes of non-ASCII characters are negative and would pass the
    // control character test below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      destination += '%';
      destination += kHex[byte >> 4];
      destination += kHex[byte & 0xF];
      continue;
    }
    // Renderers decode entities in targets before backslash escapes, so "&" is written as one.
    if (c == '&') {
      destination += "&amp;";
      continue;
    }
    // Only the characters that could end the chosen form are escaped: angle brackets in the pointy
    // form, parentheses in the bare one. A url of "f(1)" is written "f\(1\)", while "f (1)"
    // becomes "<f (1)>".
    const bool special = c == '\\' || (pointy ? c == '<' || c == '>' : c == '(' || c == ')');
    if (special)
      destination += '\\';
    destination += c;
  }
  if (pointy)
    destination += '>';
  return destination;
}

// ---- inline content of one line ----

bool isSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}

struct Edges {
  std::size_t leading = 0;
  std::size_t trailing = 0;
};

// How much white space the text has at its start and at its end.
Edges whiteSpaceEdges(std::string_view text) {
  const std::string_view inner = trimWhiteSpace(text);
  // The subtraction needs trimWhiteSpace to return a view into the same buffer, not into a copy.
  const auto leading = static_cast<std::size_t>(inner.data() - text.data());
  return {leading, text.size() - leading - inner.size()};
}

bool isBlankText(const Piece& piece) {
  return piece.kind == PieceKind::text && trimWhiteSpace(piece.text).empty();
}

Marks commonMarks(const Marks& a, const Marks& b) {
  return {.bold = a.bold && b.bold,
          .italic = a.italic && b.italic,
          .strike = a.strike && b.strike,
          .link = a.link == b.link ? a.link : std::string()};
}

// Code spans that touch would read as one span with stray backticks, so neighbouring code
// becomes one span with the marks all of it shares.
void mergeEqualNeighbours(std::vector<Piece>& pieces) {
  std::vector<Piece> merged;
  for (Piece& piece : pieces) {
    // Code merges whatever its marks are, so bold code "a" beside plain code "b" becomes one plain
    // span "ab". Text needs equal marks. Images, videos and formulas stay apart.
    const bool mergeable = !merged.empty() && merged.back().kind == piece.kind &&
                           (piece.kind == PieceKind::code ||
                            (piece.kind == PieceKind::text && merged.back().marks == piece.marks));
    if (mergeable) {
      merged.back().text += piece.text;
      merged.back().marks = commonMarks(merged.back().marks, piece.marks);
    } else {
      merged.push_back(std::move(piece));
    }
  }
  pieces = std::move(merged);
}

// Pieces ready to write: merged, without white space at the line's ends, and with white space
// between pieces carrying the marks both sides share, so no marker ends up next to a space.
std::vector<Piece> normalisePieces(std::vector<Piece> pieces) {
  mergeEqualNeighbours(pieces);
  // Emptied pieces are removed and the trimming goes on into the next one, until text or an embed
  // is reached. Four leading spaces would otherwise turn the line into indented code.
  while (!pieces.empty() && pieces.front().kind == PieceKind::text) {
    std::string& text = pieces.front().text;
    const auto start = std::find_if_not(text.begin(), text.end(), isSpaceOrTab);
    text.erase(text.begin(), start);
    if (!text.empty())
      break;
    pieces.erase(pieces.begin());
  }
  // This removes whole blank pieces only. White space at the end of the last text piece is held in
  // InlineWriter's pendingSpace_ and dropped there, as no piece follows to write it.
  while (!pieces.empty() && isBlankText(pieces.back()))
    pieces.pop_back();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!isBlankText(pieces[i]))
      continue;
    const Marks none;
    const Marks& before = i > 0 ? pieces[i - 1].marks : none;
    const Marks& after = i + 1 < pieces.size() ? pieces[i + 1].marks : none;
    // Emphasis of white space is invisible, so it may take its neighbours'; a link is not
    // widened over a space that was not linked.
    Marks shared = commonMarks(before, after);
    if (shared.link != pieces[i].marks.link)
      shared.link.clear();
    pieces[i].marks = shared;
  }
  // The blank pieces may now match their neighbours. Bold "a", plain " " and bold "b" become one
  // bold piece, written "**a b**" rather than "**a** **b**".
  mergeEqualNeighbours(pieces);
  return pieces;
}

enum class MarkKind { link, bold, italic, strike };

// A link counts as the same mark only when its target is equal, so two adjacent links to different
// targets are closed and opened separately. The other kinds ignore the link argument.
bool hasMark(const Marks& marks, MarkKind kind, const std::string& link) {
  switch (kind) {
    case MarkKind::link:
      return !marks.link.empty() && marks.link == link;
    case MarkKind::bold:
      return marks.bold;
    case MarkKind::italic:
      return marks.italic;
    case MarkKind::strike:
      return marks.strike;
  }
  return false;
}

// Keeps what closing needs: the target for a link, and for emphasis the exact delimiter, so that a
// mark opened with "_" also closes with "_". Links have no pair number and cannot be dropped.
struct OpenMark {
  MarkKind kind;
  std::string link;
  std::string delimiter;
  int pair = -1;
};

// A piece of the written line: text (link brackets included) or one emphasis delimiter.
struct Token {
  std::string text;
  int pair = -1;  // delimiters: the pair they open or close
  bool opener = false;
  bool enabled = true;
};

// CommonMark's classes for delimiter flanking; the line's ends count as white space.
bool isFlankingSpace(UChar32 c) {
  return c < 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' ||
         u_charType(c) == U_SPACE_SEPARATOR;
}

bool isFlankingPunctuation(UChar32 c) {
  if (c < 0)
    return false;
  // CommonMark counts all ASCII punctuation, including '$', '+' and '<', which Unicode classes as
  // symbols and the switch below would miss.
  if (c < 0x80)
    return std::ispunct(static_cast<unsigned char>(c)) != 0;
  switch (u_charType(c)) {
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
      return true;
    default:
      return false;
  }
}

UChar32 codePointBefore(std::string_view text, std::size_t end) {
  if (end == 0)
    return -1;
  // Steps back over trailing bytes to the start of the last character, four bytes at most. At the
  // start of the line the result is -1, which isFlankingSpace takes as white space.
  std::size_t lead = end - 1;
  while (lead > 0 && end - lead < 4 && U8_IS_TRAIL(static_cast<std::uint8_t>(text[lead])))
    --lead;
  UChar32 c = -1;
  forEachCodePoint(text.substr(lead, end - lead), [&](UChar32 found) { c = found; });
  return c;
}

UChar32 codePointAt(std::string_view text, std::size_t start) {
  if (start >= text.size())
    return -1;
  UChar32 c = -1;
  bool first = true;
  // A window of four bytes holds any UTF-8 character. It may cut a later one in half, which does
  // not matter because only the first is kept.
  forEachCodePoint(text.substr(start, std::min<std::size_t>(4, text.size() - start)),
                   [&](UChar32 found) {
                     if (first)
                       c = found;
                     first = false;
                   });
  return c;
}

class InlineWriter {
 public:
  explicit InlineWriter(std::vector<Piece> pieces) : pieces_(normalisePieces(std::move(pieces))) {}

  // The delimiters are judged only after the last mark is closed, because the verdict on each one
  // depends on the text that follows it. Call this once per writer, since the tokens are not
  // cleared.
  std::string write() {
    for (std::size_t i = 0; i < pieces_.size(); ++i)
      writePiece(i);
    closeFrom(0);
    dropUnreadableDelimiters();
    std::string line;
    for (const Token& token : tokens_) {
      if (token.enabled)
        line += token.text;
    }
    return line;
  }

 private:
  void emit(std::string_view text) {
    if (text.empty())
      return;
    // Text is not added to a delimiter token, so that switching a delimiter off removes the marker
    // and nothing else.
    if (tokens_.empty() || tokens_.back().pair >= 0)
      tokens_.push_back({});
    tokens_.back().text += text;
  }

  char lastCharacter() const {
    for (auto it = tokens_.rbegin(); it != tokens_.rend(); ++it) {
      if (!it->text.empty())
        return it->text.back();
    }
    return '\0';
  }

  // Delimiters do not count, but the "[" of a link does, so text that opens a line inside a link
  // gets no line start escape.
  bool wroteText() const {
    return std::any_of(tokens_.begin(), tokens_.end(),
                       [](const Token& token) { return token.pair < 0; });
  }

  // CommonMark reads a delimiter run as opening or closing only from the characters around it
  // (a "*" between punctuation inside and a letter outside does neither). A pair that would not
  // be read as emphasis is left out, so its marks never show up as stray characters; the text
  // stays. Dropping one pair changes its neighbours' surroundings, hence the repetition.
  void dropUnreadableDelimiters() {
    // Another pass follows only if this one switched off a token, and none is switched on again,
    // so the loop ends.
    for (bool changed = true; changed;) {
      changed = false;
      std::string line;
      std::vector<std::size_t> starts(tokens_.size());
      // Tells written delimiters from the same characters in the text, so that an escaped "*"
      // beside a delimiter is not counted as part of its run.
      std::vector<bool> delimiterByte;
      for (std::size_t i = 0; i < tokens_.size(); ++i) {
        starts[i] = line.size();
        if (!tokens_[i].enabled)
          continue;
        line += tokens_[i].text;
        delimiterByte.resize(line.size(), tokens_[i].pair >= 0);
      }
      std::vector<int> unreadable;
      for (std::size_t i = 0; i < tokens_.size(); ++i) {
        const Token& token = tokens_[i];
        if (token.pair < 0 || !token.enabled)
          continue;
        const char c = token.text.front();
        // Adjacent delimiters of the same character are read as one run, for example "**" and "*"
        // as "***", so the characters that matter are those outside the whole run.
        std::size_t runStart = starts[i];
        while (runStart > 0 && delimiterByte[runStart - 1] && line[runStart - 1] == c)
          --runStart;
        std::size_t runEnd = starts[i] + token.text.size();
        while (runEnd < line.size() && delimiterByte[runEnd] && line[runEnd] == c)
          ++runEnd;
        const UChar32 before = codePointBefore(line, runStart);
        const UChar32 after = codePointAt(line, runEnd);
        const bool left =
            !isFlankingSpace(after) && (!isFlankingPunctuation(after) || isFlankingSpace(before) ||
                                        isFlankingPunctuation(before));
        // In "**(a)**b" the closer has ")" before it and "b" after it, so it is not
        // right-flanking. Its pair is dropped and the line reads "(a)b".
        const bool right =
            !isFlankingSpace(before) && (!isFlankingPunctuation(before) || isFlankingSpace(after) ||
                                         isFlankingPunctuation(after));
        // Underscores have a stricter rule in CommonMark: they do not open or close emphasis
        // inside a word, so a run that flanks on both sides also needs punctuation on its outer
        // side.
        const bool readable =
            c == '_' ? (token.opener ? left && (!right || isFlankingPunctuation(before))
                                     : right && (!left || isFlankingPunctuation(after)))
                     : (token.opener ? left : right);
        if (!readable)
          unreadable.push_back(token.pair);
      }
      for (Token& token : tokens_) {
        // One unreadable end removes both, because opener and closer share the pair number. A
        // single remaining marker would show up as text.
        if (token.enabled && token.pair >= 0 &&
            std::find(unreadable.begin(), unreadable.end(), token.pair) != unreadable.end()) {
          token.enabled = false;
          changed = true;
        }
      }
    }
  }

  // Closes from the innermost mark outwards until depth marks are left, which keeps the markup
  // properly nested.
  void closeFrom(std::size_t depth) {
    while (stack_.size() > depth) {
      const OpenMark& mark = stack_.back();
      if (mark.kind == MarkKind::link) {
        emit("](" + linkDestination(mark.link) + ")");
      } else {
        tokens_.push_back({.text = mark.delimiter, .pair = mark.pair, .opener = false});
      }
      stack_.pop_back();
    }
  }

  // How many pieces from `from` on carry the mark: longer marks open first, so they enclose.
  std::size_t extent(std::size_t from, MarkKind kind, const std::string& link) const {
    std::size_t end = from;
    while (end < pieces_.size() && hasMark(pieces_[end].marks, kind, link))
      ++end;
    return end - from;
  }

  void writePiece(std::size_t index) {
    const Piece& piece = pieces_[index];
    const Marks& marks = piece.marks;

    // Keeps the outer marks that this piece still has. Everything above the first missing one must
    // close, even if the piece has it too, and is opened again below.
    std::size_t keep = 0;
    while (keep < stack_.size() && hasMark(marks, stack_[keep].kind, stack_[keep].link))
      ++keep;
    std::vector<MarkKind> closed;
    for (std::size_t i = keep; i < stack_.size(); ++i)
      closed.push_back(stack_[i].kind);
    closeFrom(keep);
    // White space from the end of the last piece is written after the closers, so bold "a "
    // followed by plain "b" gives "**a** b". A closer that follows a space would not be read as
    // one.
    emit(pendingSpace_);
    pendingSpace_.clear();

    std::string_view text = piece.text;
    std::string_view trailing;
    // Leading white space goes out before any opener, for the same reason. Code and formulas keep
    // theirs, since codeSpan handles it.
    if (piece.kind == PieceKind::text) {
      const Edges edges = whiteSpaceEdges(text);
      emit(text.substr(0, edges.leading));
      trailing = text.substr(text.size() - edges.trailing);
      text = text.substr(edges.leading, text.size() - edges.leading - edges.trailing);
    }

    struct Opening {
      MarkKind kind;
      std::size_t extent;
    };
    std::vector<Opening> openings;
    for (const MarkKind kind :
         {MarkKind::link, MarkKind::bold, MarkKind::italic, MarkKind::strike}) {
      const bool open = std::any_of(stack_.begin(), stack_.end(),
                                    [&](const OpenMark& mark) { return mark.kind == kind; });
      if (!open && hasMark(marks, kind, marks.link))
        openings.push_back({kind, extent(index, kind, marks.link)});
    }
    // Bold italic "a" followed by bold "b" gives bold an extent of 2 and italic 1, hence
    // "***a*b**" with bold outside. Ties keep the order of the list above.
    std::stable_sort(openings.begin(), openings.end(),
                     [](const Opening& a, const Opening& b) { return a.extent > b.extent; });
    for (const Opening& opening : openings) {
      const bool reopened = std::find(closed.begin(), closed.end(), opening.kind) != closed.end();
      open(opening.kind, marks.link, reopened);
    }

    switch (piece.kind) {
      case PieceKind::text: {
        std::string escaped = escapeInline(text);
        // Also after delimiters: they may be dropped later.
        if (!wroteText())
          escapeLineStart(escaped);
        emit(escaped);
        break;
      }
      case PieceKind::code:
        emit(codeSpan(piece.text));
        break;
      case PieceKind::formula:
        // A formula is written as a code span, which shows its source unchanged except for line
        // breaks, which would split the Markdown line.
        emit(codeSpan(escapeLineBreaks(piece.text)));
        break;
      case PieceKind::image:
        emit("![](" + linkDestination(piece.text) + ")");
        break;
      case PieceKind::video:
        // A link cannot hold another link; inside one the address stays text.
        if (marks.link.empty()) {
          emit("[" + escapeInline(piece.text) + "](" + linkDestination(piece.text) + ")");
        } else {
          emit(escapeInline(piece.text));
        }
        break;
    }
    pendingSpace_ = std::string(trailing);
  }

  static std::string escapeLineBreaks(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return withoutCarriageReturns(std::move(text));
  }

  void open(MarkKind kind, const std::string& link, bool reopened) {
    std::string delimiter;
    switch (kind) {
      case MarkKind::link:
        emit("[");
        stack_.push_back({kind, link, "", -1});
        return;
      case MarkKind::bold:
      case MarkKind::italic: {
        // A mark reopened right after a "*" closer would merge with it into one delimiter run.
        const bool underscore = reopened && lastCharacter() == '*';
        delimiter = std::string(kind == MarkKind::bold ? 2 : 1, underscore ? '_' : '*');
        break;
      }
      case MarkKind::strike:
        delimiter = "~~";
        break;
    }
    // closeFrom copies this number to the closer, and dropUnreadableDelimiters uses it to remove
    // both ends together.
    const int pair = nextPair_++;
    tokens_.push_back({.text = delimiter, .pair = pair, .opener = true});
    stack_.push_back({kind, "", delimiter, pair});
  }

  std::vector<Piece> pieces_;
  std::vector<OpenMark> stack_;
  std::vector<Token> tokens_;
  std::string pendingSpace_;
  int nextPair_ = 0;
};

std::string inlineMarkdown(const Line& line) {
  return InlineWriter(line.pieces).write();
}

// ---- blocks ----

std::string codeBlock(std::vector<Line>::const_iterator first,
                      std::vector<Line>::const_iterator last) {
  // The range must not be empty, because the language is read from its first line. Marks are
  // ignored and embeds left out, as a fenced block shows its content literally.
  std::vector<std::string> rows;
  std::size_t longest = 0;
  for (auto line = first; line != last; ++line) {
    std::string row;
    for (const Piece& piece : line->pieces) {
      if (piece.kind == PieceKind::text || piece.kind == PieceKind::code)
        row += piece.text;
    }
    std::size_t run = 0;
    for (const char c : row) {
      run = c == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    rows.push_back(std::move(row));
  }
  // The longest run is taken over all rows, so a row containing "```" gets a fence of four and
  // cannot close the block early.
  const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
  std::string block = fence + first->codeLanguage + "\n";
  for (const std::string& row : rows)
    block += row + "\n";
  return block + fence;
}

std::string quoteBlock(std::vector<Line>::const_iterator first,
                       std::vector<Line>::const_iterator last) {
  std::string block;
  for (auto line = first; line != last; ++line) {
    const std::string text = inlineMarkdown(*line);
    if (text.empty())
      continue;
    // The bare ">" keeps each line a paragraph of its own within one quote: "a" and "b" become ">
    // a", ">", "> b". Without it, a renderer would join them into one paragraph.
    if (!block.empty())
      block += "\n>\n";
    block += "> " + text;
  }
  return block;
}

struct ListLevel {
  int indent = 0;
  ListKind kind = ListKind::bullet;
  int number = 0;
  std::string prefix;       // white space before this level's markers
  std::string childPrefix;  // white space that puts a line inside the last item
};

// Lists nest by indent: a deeper indent opens a level under the last item, a shallower one
// returns to the level with that indent (or the nearest shallower one).
std::string listBlock(std::vector<Line>::const_iterator first,
                      std::vector<Line>::const_iterator last) {
  std::vector<ListLevel> levels;
  std::string block;
  for (auto line = first; line != last; ++line) {
    // Indents on the stack grow strictly from bottom to top. For lines with indents 0, 2 and 1,
    // the third removes level 2 and, since 0 is less than 1, opens a new level under the first
    // item.
    while (!levels.empty() && levels.back().indent > line->indent)
      levels.pop_back();
    if (levels.empty() || levels.back().indent < line->indent) {
      const std::string prefix = levels.empty() ? std::string() : levels.back().childPrefix;
      levels.push_back({.indent = line->indent,
                        .kind = line->listKind,
                        .number = 0,
                        .prefix = prefix,
                        .childPrefix = prefix});
    }
    // Taken only after the push above, which may move the levels in memory.
    ListLevel& current = levels.back();
    if (current.kind != line->listKind) {
      // Another marker starts another list, as it is in the document.
      current.kind = line->listKind;
      // Ordered, bullet, ordered at one indent gives "1.", "*", "1.": the count starts over after
      // the interruption. Deeper levels in between leave it alone.
      current.number = 0;
    }
    std::string marker;
    std::size_t width = 2;
    switch (line->listKind) {
      case ListKind::bullet:
        marker = "*";
        break;
      case ListKind::ordered:
        marker = std::to_string(++current.number) + ".";
        width = marker.size() + 1;
        break;
      case ListKind::task:
        // Tasks use "-" and bullets "*", because Markdown starts a new list when the marker
        // character changes. The box is content of the item, so the width stays 2.
        marker = line->checked ? "- [x]" : "- [ ]";
        break;
    }
    // Worked out for each item because the width can grow: a child of "9." is indented by 3
    // spaces, one of "10." by 4.
    current.childPrefix = current.prefix + std::string(width, ' ');
    const std::string text = inlineMarkdown(*line);
    if (!block.empty())
      block += '\n';
    block += current.prefix + marker + (text.empty() ? "" : " " + text);
  }
  return block;
}

}  // namespace

// Empty paragraphs, headers without text and quotes without text give no block and leave no trace.
// If nothing remains the result is an empty string, otherwise it ends with a line feed.
std::string deltaToMarkdown(const std::vector<Json>& ops) {
  const std::vector<Line> lines = deltaLines(ops);
  std::vector<std::string> blocks;
  for (auto line = lines.begin(); line != lines.end();) {
    auto end = std::next(line);
    const auto sameRun = [&](bool (*same)(const Line&, const Line&)) {
      while (end != lines.end() && same(*line, *end))
        ++end;
    };
    std::string block;
    switch (line->block) {
      case BlockKind::code:
        sameRun([](const Line& a, const Line& b) {
          // A change of language starts a new fence, since a fence can name only one.
          return b.block == BlockKind::code && b.codeLanguage == a.codeLanguage;
        });
        block = codeBlock(line, end);
        break;
      case BlockKind::quote:
        sameRun([](const Line&, const Line& b) { return b.block == BlockKind::quote; });
        block = quoteBlock(line, end);
        break;
      case BlockKind::list:
        sameRun([](const Line&, const Line& b) { return b.block == BlockKind::list; });
        block = listBlock(line, end);
        break;
      case BlockKind::header:
        if (std::string text = inlineMarkdown(*line); !text.empty())
          block = std::string(static_cast<std::size_t>(line->header), '#') + " " + text;
        break;
      case BlockKind::paragraph:
        block = inlineMarkdown(*line);
        break;
    }
    if (!block.empty())
      blocks.push_back(std::move(block));
    line = end;
  }
  std::string markdown;
  for (const std::string& block : blocks) {
    if (!markdown.empty())
      markdown += "\n\n";
    markdown += block;
  }
  if (!markdown.empty())
    markdown += '\n';
  return markdown;
}

// Covers inline characters only: a leading "-" or "1." is not escaped, so text placed at the start
// of a line can still begin a list. Line breaks become spaces.
std::string escapeMarkdown(std::string_view text) {
  return escapeInline(text);
}

}  // namespace zorv
