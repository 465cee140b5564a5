/*
 * Turns an index list, a settings object followed by entries, into plain text, table cells and
 * HTML, or Delta operations. Each whole-list exporter gives an empty result for fewer than two
 * items, wraps the first item in a FieldSettings and walks the rest in order, asking it which
 * fields to write. The HTML form takes two steps: appendEntryRows decides cells, spans and link
 * targets, and htmlCell turns them into markup. The text and Delta forms read the entries directly
 * and share positiveCount, while the table cells show the count field as its text.
 */
#include "structured/index_list_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "documents/delta_text.h"
#include "documents/text_helpers.h"
#include "documents/unicode_text.h"
#include "structured/index_entry_fields.h"

namespace zorv {
namespace {

constexpr std::string_view kTicked = "☒";
constexpr std::string_view kUnticked = "☐";

// Which fields the settings object (element 0) shows; only the boolean true shows a field.
class FieldSettings {
 public:
  // Keeps a reference, not a copy, so the settings object must outlive this view.
  explicit FieldSettings(const Json& settings) : settings_(settings) {}

  bool shown(std::string_view field) const {
    // A first element that is no object hides every field. Entries are still written then: the
    // text form keeps the link, the table its title and rule rows, the Delta form title and link.
    if (!settings_.is_object())
      return false;
    const auto it = settings_.find(field);
    return it != settings_.end() && it->is_boolean() && it->get<bool>();
  }

 private:
  const Json& settings_;
};

// A count worth writing in the text table: a number above zero, or a text of digits naming one.
std::optional<std::string> positiveCount(const Json& entry) {
  const Json* count = indexEntryField(entry, "count");
  if (!count)
    return std::nullopt;
  // The unsigned test has to come first: the JSON library reports unsigned numbers as integers
  // too, and a value above the signed 64-bit range would not survive being read as int64_t.
  if (count->is_number_unsigned())
    return count->get<std::uint64_t>() > 0 ? std::optional(jsonToText(*count)) : std::nullopt;
  if (count->is_number_integer())
    return count->get<std::int64_t>() > 0 ? std::optional(jsonToText(*count)) : std::nullopt;
  if (count->is_number_float())
    return count->get<double>() > 0 ? std::optional(jsonToText(*count)) : std::nullopt;
  if (!count->is_string())
    return std::nullopt;
  const std::string& digits = count->get_ref<const std::string&>();
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A digit text too large for int64_t, such as 20 nines, ends in an error and gives none, as "0"
  // does through the value test. Writing the parsed value drops leading zeros: "007" becomes "7".
  if (error != std::errc() || value <= 0)
    return std::nullopt;
  return std::to_string(value);
}

bool isBlank(std::string_view text) {
  return trimWhiteSpace(text).empty();
}

void appendSeparated(std::string& line, std::string_view separator, std::string_view part) {
  if (!line.empty())
    line += separator;
  line += part;
}

// Builds up to three parts and closes an entry that wrote something with an empty line. With
// check, title and count shown, the first line reads "☒ Milk (3)"; an entry with nothing to write
// adds nothing at all.
void appendTextEntry(std::string& out, const Json& entry, const FieldSettings& settings) {
  std::string first;
  if (settings.shown("check")) {
    first += isIndexEntryTicked(entry) ? kTicked : kUnticked;
    first += ' ';
  }
  if (settings.shown("title"))
    first += indexEntryText(entry, "title");
  if (settings.shown("count")) {
    if (const auto count = positiveCount(entry))
      appendSeparated(first, " ", "(" + *count + ")");
  }
  if (const std::string link = indexEntryText(entry, "link"); !link.empty())
    appendSeparated(first, " ", "<" + link + ">");
  // A check mark alone makes this line count as written, so with checks shown each entry gets a
  // line, even one without text.
  const bool wroteFirst = !isBlank(first);
  if (wroteFirst)
    out += first + "\n";

  std::string second;
  if (settings.shown("label"))
    second += indexEntryText(entry, "label");
  if (settings.shown("date")) {
    if (const std::string date = indexEntryText(entry, "date"); !date.empty())
      appendSeparated(second, " | ", date);
  }
  const bool wroteSecond = !isBlank(second);
  if (wroteSecond)
    out += "  " + second + "\n";

  const std::string description =
      settings.shown("description") ? indexEntryText(entry, "description") : std::string();
  if (!description.empty()) {
    out += "  " + description + "\n\n";
  } else if (wroteFirst || wroteSecond) {
    out += "\n";
  }
}

void appendEntryRows(std::vector<IndexListRow>& rows, const Json& entry,
                     const FieldSettings& settings) {
  IndexListCell title{.kind = IndexCellKind::title, .text = indexEntryText(entry, "title")};
  if (settings.shown("link")) {
    // An empty target stays empty: the read view ignores it, while "unsafe:" would look broken.
    const std::string link = indexEntryText(entry, "link");
    title.href = link.empty() ? link : decodeLinkEntities(sanitizeLinkUrl(link));
  }
  if (settings.shown("check")) {
    title.span = 2;
    rows.push_back({{.kind = IndexCellKind::check,
                     .text = std::string(isIndexEntryTicked(entry) ? kTicked : kUnticked)},
                    std::move(title)});
  } else {
    title.span = 3;
    rows.push_back({std::move(title)});
  }

  const bool count = settings.shown("count");
  const bool label = settings.shown("label");
  const bool date = settings.shown("date");
  // With all three hidden no row is pushed: an empty row would break indexListToHtmlTable, which
  // reads the first cell of each row.
  if (count || label || date) {
    IndexListRow details;
    // The number of detail cells, from which add works out spans that sum to 3: label and date
    // give 2 + 1, count and date 1 + 2, count and label 1 + 2, all three 1 each.
    const int shown = int{count} + int{label} + int{date};
    // One field spans all three columns; of two, the label or else the date takes two.
    const auto add = [&](IndexCellKind kind, const char* key, bool wide) {
      const int span = shown == 1 ? 3 : (shown == 2 && wide ? 2 : 1);
      details.push_back({.kind = kind, .text = indexEntryText(entry, key), .span = span});
    };
    if (count)
      add(IndexCellKind::count, "count", false);
    if (label)
      add(IndexCellKind::label, "label", true);
    if (date)
      add(IndexCellKind::date, "date", !label);
    rows.push_back(std::move(details));
  }

  if (settings.shown("description")) {
    rows.push_back({{.kind = IndexCellKind::description,
                     .text = indexEntryText(entry, "description"),
                     .span = 3}});
  }
  rows.push_back({{.kind = IndexCellKind::rule, .span = 3}});
}

std::string replaceLineFeeds(std::string_view text, std::string_view replacement) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      result += replacement;
    } else {
      result += c;
    }
  }
  return result;
}

std::string htmlCell(const IndexListCell& cell) {
  const std::string colspan =
      cell.span == 1 ? std::string() : " colspan=\"" + std::to_string(cell.span) + "\"";
  const std::string text = escapeHtml(cell.text);
  switch (cell.kind) {
    case IndexCellKind::check:
      return "<td style=\"width:20px; vertical-align:top;\">" + cell.text + "</td>";
    case IndexCellKind::title: {
      std::string title = "<h4 style=\"margin:0;\">" + text + "</h4>";
      // An href that is set but empty still makes an anchor; only hidden links, which leave it
      // unset, give a bare heading.
      if (cell.href)
        title = "<a href=\"" + escapeHtml(*cell.href) + "\">" + title + "</a>";
      return "<td" + colspan + " style=\"vertical-align:top;\">" + title + "</td>";
    }
    case IndexCellKind::count:
      return "<td" + colspan + " style=\"vertical-align:top;\">" + text + "</td>";
    case IndexCellKind::label:
      return "<td" + colspan + " style=\"vertical-align:top;\"><b>" + text + "</b></td>";
    case IndexCellKind::date:
      return "<td" + colspan + " style=\"vertical-align:top; text-align:right;\">" + text + "</td>";
    case IndexCellKind::description:
      // Line feeds are replaced after escaping; the other way round the inserted break tags would
      // themselves be escaped and shown as text.
      return "<td" + colspan + " style=\"vertical-align:top;\">" + replaceLineFeeds(text, "<br>") +
             "</td>";
    case IndexCellKind::rule:
      return "<td" + colspan + "><hr/></td>";
  }
  return "";
}

// JavaScript's \s, which the reference sanitizer strips at line starts.
bool isJsSpace(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

bool isJsLineTerminator(UChar32 c) {
  return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string indexListToTextTable(const std::vector<Json>& items) {
  std::string out;
  // Element 0 is the settings object, so fewer than two items mean no entries; the test also keeps
  // front() off an empty vector.
  if (items.size() < 2)
    return out;
  const FieldSettings settings(items.front());
  for (std::size_t i = 1; i < items.size(); ++i)
    appendTextEntry(out, items[i], settings);
  return out;
}

std::string indexListTextEntry(const Json& settings, const Json& entry) {
  std::string out;
  appendTextEntry(out, entry, FieldSettings(settings));
  return out;
}

std::vector<IndexListRow> indexListTableRows(const std::vector<Json>& items) {
  std::vector<IndexListRow> rows;
  if (items.size() < 2)
    return rows;
  const FieldSettings settings(items.front());
  for (std::size_t i = 1; i < items.size(); ++i)
    appendEntryRows(rows, items[i], settings);
  return rows;
}

std::string indexListToHtmlTable(const std::vector<Json>& items) {
  const std::vector<IndexListRow> rows = indexListTableRows(items);
  if (rows.empty())
    return "";
  std::string out = "<table>\n";
  for (const IndexListRow& row : rows) {
    out += " <tr>";
    for (const IndexListCell& cell : row)
      out += htmlCell(cell);
    // Rows of one full-width block cell close without the space.
    const IndexCellKind first = row.front().kind;
    out += first == IndexCellKind::description || first == IndexCellKind::rule ? "</tr>\n"
                                                                               : " </tr>\n";
  }
  out += "</table>\n";
  return out;
}

std::vector<Json> indexListToDelta(const std::vector<Json>& items) {
  std::vector<Json> ops;
  if (items.size() < 2)
    return ops;
  const FieldSettings settings(items.front());
  const Json nested = {{"list", "bullet"}, {"indent", 1}};
  for (std::size_t i = 1; i < items.size(); ++i) {
    const Json& entry = items[i];
    std::vector<Json> line;
    const std::string title = indexEntryText(entry, "title");
    const std::string link = indexEntryText(entry, "link");
    if (!title.empty() || !link.empty()) {
      // An entry with a link but no title shows the link itself as its text. The link is used
      // whether or not the settings show it.
      Json op = {{"insert", title.empty() ? link : title}};
      if (!link.empty())
        op["attributes"] = {{"link", link}};
      line.push_back(std::move(op));
    }
    if (settings.shown("count")) {
      if (const auto count = positiveCount(entry))
        line.push_back({{"insert", (line.empty() ? "(" : " (") + *count + ")"}});
    }

    std::vector<std::string> details;
    std::string labelAndDate;
    if (settings.shown("label"))
      labelAndDate = indexEntryText(entry, "label");
    if (settings.shown("date")) {
      if (const std::string date = indexEntryText(entry, "date"); !date.empty())
        appendSeparated(labelAndDate, " | ", date);
    }
    if (!isBlank(labelAndDate))
      details.push_back(std::move(labelAndDate));
    if (settings.shown("description")) {
      const std::string description = indexEntryText(entry, "description");
      std::size_t start = 0;
      // Cuts the description at line feeds and drops blank rows: "a\n\nb" gives "a" and "b".
      // Without a further line feed, end becomes the size, so start moves past it and the loop
      // stops.
      while (start < description.size()) {
        const std::size_t end = std::min(description.find('\n', start), description.size());
        if (std::string row = description.substr(start, end - start); !isBlank(row))
          details.push_back(std::move(row));
        start = end + 1;
      }
    }

    const bool check = settings.shown("check");
    // Nothing to show means no list item, unless checks are shown: the box itself is then worth a
    // line.
    if (line.empty() && details.empty() && !check)
      continue;
    ops.insert(ops.end(), line.begin(), line.end());
    const std::string list =
        check ? (isIndexEntryTicked(entry) ? "checked" : "unchecked") : "bullet";
    // Delta puts a line's list format on the line feed that ends it, so this operation must follow
    // the line's text, and each detail row below needs one of its own.
    ops.push_back({{"insert", "\n"}, {"attributes", {{"list", list}}}});
    for (std::string& row : details) {
      ops.push_back({{"insert", std::move(row)}});
      ops.push_back({{"insert", "\n"}, {"attributes", nested}});
    }
  }
  return ops;
}

std::string escapeHtml(std::optional<std::string_view> text) {
  std::string escaped;
  if (!text)
    return escaped;
  escaped.reserve(text->size());
  for (const char c : *text) {
    // One pass over the input, so the "&" of a reference just written is not escaped again.
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#039;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string sanitizeLinkUrl(std::string_view url) {
  std::string cleaned;
  cleaned.reserve(url.size());
  bool atLineStart = true;
  // Returning skips this one code point, not the whole address. White space goes at the start and
  // after each line break: " #a\n  b" becomes "#a\nb", while blanks inside a line stay.
  forEachCodePoint(url, [&](UChar32 c) {
    if (atLineStart && isJsSpace(c))
      return;
    appendUtf8(cleaned, c);
    atLineStart = isJsLineTerminator(c);
  });
  static constexpr std::array<std::string_view, 11> kSafePrefixes = {
      "http:",   "https:", "ftp:", "sftp:", "file:",      "blob:",
      "mailto:", "tel:",   "#",    "/",     "data:image/"};
  // The comparison is case-sensitive and looks at the cleaned text, so leading blanks do not hide
  // a prefix. Relative addresses fail it too: "page.html" comes back as "unsafe:page.html".
  for (const std::string_view prefix : kSafePrefixes) {
    if (cleaned.starts_with(prefix))
      return cleaned;
  }
  return "unsafe:" + cleaned;
}

std::string decodeLinkEntities(std::string_view url) {
  static constexpr std::pair<std::string_view, std::string_view> kReferences[] = {
      {"&amp;", "&"},  {"&lt;", "<"},  {"&gt;", ">"},  {"&quot;", "\""},
      {"&#x27;", "'"}, {"&#40;", "("}, {"&#41;", ")"},
  };
  std::string decoded(url);
  // Table order matters because each reference is replaced throughout before the next: "&amp;lt;"
  // first becomes "&lt;" and then "<".
  for (const auto& [reference, character] : kReferences)
    decoded = replaceAll(std::move(decoded), reference, character);
  return decoded;
}

}  // namespace zorv
