/*
 * Builds the body of a Word document as one XML tree and packs it with its companion parts into a
 * ZIP. Lines and table cells are appended to the body as they arrive; their text goes through
 * addFragment, which decides on a hyperlink, then addRun, which sets the formatting, then addText.
 * List numbering and hyperlink targets are gathered along the way, because the numbering and
 * relationship parts can only be written once the content is complete. finish therefore comes last
 * and is called once.
 */
#include "import_export/docx_writer.h"

#include <array>
#include <utility>

#include "import_export/docx_font.h"
#include "import_export/docx_parts.h"
#include "import_export/xml_text.h"
#include "import_export/zip_writer.h"

namespace zorv {
namespace {

constexpr const char* kFirstLineIndent = "709";
constexpr const char* kParagraphSpacing = "20";
constexpr const char* kFont = "Times New Roman";
// Letter portrait, 850 twips all round: 10,540 twips of text width for the table's three columns.
constexpr std::array<int, 3> kColumns = {567, 4986, 4987};

// Without a value the w:val attribute is left out, which for elements such as w:b means on. The
// new node is returned so that calls can be nested or given further attributes.
pugi::xml_node child(pugi::xml_node parent, const char* name, const char* value = nullptr) {
  pugi::xml_node node = parent.append_child(name);
  if (value != nullptr)
    node.append_attribute("w:val") = value;
  return node;
}

const char* justification(LineAlign align) {
  switch (align) {
    case LineAlign::center:
      return "center";
    case LineAlign::right:
      return "right";
    case LineAlign::justify:
      // WordprocessingML calls justified text "both".
      return "both";
    case LineAlign::start:
      break;
  }
  return "left";
}

void firstLineIndent(pugi::xml_node properties) {
  child(properties, "w:ind").append_attribute("w:firstLine") = kFirstLineIndent;
}

// The percent sign passes, so escapes already in a link are not encoded a second time.
bool isUriSafe(unsigned char c) {
  return c > 0x20 && c != 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' &&
         c != '`' && c != '{' && c != '|' && c != '}';
}

}  // namespace

std::optional<std::string> docxLinkTarget(std::string_view link) {
  const std::string target = decodeLinkEntities(sanitizeLinkUrl(xmlText(link)));
  // An empty result and one starting with "unsafe:" both mean no hyperlink; the caller then writes
  // the text alone.
  if (target.empty() || target.starts_with("unsafe:"))
    return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(target.size());
  for (const char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are kept as they are, so UTF-8 sequences stay whole. A space, 0x20,
    // splits into the digits 2 and 0 and becomes "%20".
    if (byte >= 0x80 || isUriSafe(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

DocxWriter::DocxWriter(std::optional<std::string> sansFont) : font_(std::move(sansFont)) {
  // The root declares both prefixes used below it: w for the markup, r for the hyperlink ids.
  // body_ is only a handle into document_, which owns the nodes.
  pugi::xml_node root = startXml(document_, "w:document");
  root.append_attribute("xmlns:w") = kWordNamespace;
  root.append_attribute("xmlns:r") = kRelationshipsNamespace;
  body_ = root.append_child("w:body");
}

// Each line becomes a paragraph of its own, also inside a code block or quote. The block is passed
// along for its heading level.
void DocxWriter::addBlocks(const std::vector<DeltaBlock>& blocks) {
  for (const DeltaBlock& block : blocks) {
    for (const DeltaLine& line : block.lines)
      addLine(block, line);
  }
}

void DocxWriter::addLine(const DeltaBlock& block, const DeltaLine& line) {
  pugi::xml_node paragraph = body_.append_child("w:p");
  pugi::xml_node properties = paragraph.append_child("w:pPr");
  const LineFormat& format = line.format;
  // Asked for each line, not just list items, because a line outside a list is what ends the list
  // before it. Moving this call into the list case would let numbering run on across a paragraph.
  const int numId = numbering_.numIdOf(format);
  bool styled = false;  // the style gives font and size
  // The schema fixes the order of paragraph properties: style, numbering, spacing, indent, then
  // alignment. Each case appends them in that order, and a new property has to be put in its
  // place.
  switch (blockKindOf(format)) {
    case BlockKind::heading: {
      const std::string style = "Heading" + std::to_string(block.headingLevel);
      child(properties, "w:pStyle", style.c_str());
      firstLineIndent(properties);
      child(properties, "w:jc", "left");
      styled = true;
      break;
    }
    case BlockKind::bullet:
    case BlockKind::ordered: {
      child(properties, "w:pStyle", "ListParagraph");
      pugi::xml_node numbering = properties.append_child("w:numPr");
      child(numbering, "w:ilvl").append_attribute("w:val") = format.indent;
      child(numbering, "w:numId").append_attribute("w:val") = numId;
      child(properties, "w:jc", justification(format.align));
      break;
    }
    case BlockKind::checklist:
      child(properties, "w:pStyle", "ListParagraph");
      // Checklists have no Word numbering, so the indent is set by hand: level 0 gives 720 twips,
      // level 2 gives 2160.
      child(properties, "w:ind").append_attribute("w:left") = 720 * (format.indent + 1);
      child(properties, "w:jc", justification(format.align));
      // The box has to be added before the fragments, since runs are read in the order they are
      // appended.
      addRun(paragraph, format.list == ListKind::checked ? "☒ " : "☐ ", nullptr, false);
      break;
    // styled stays false here, so quote runs name their font and size themselves, unlike those of
    // headings and code.
    case BlockKind::quote:
      child(properties, "w:pStyle", "Quote");
      child(properties, "w:jc", justification(format.align));
      break;
    case BlockKind::code:
      child(properties, "w:pStyle", "CodeBlock");
      styled = true;
      break;
    case BlockKind::plain: {
      pugi::xml_node spacing = properties.append_child("w:spacing");
      spacing.append_attribute("w:before") = kParagraphSpacing;
      spacing.append_attribute("w:after") = kParagraphSpacing;
      firstLineIndent(properties);
      child(properties, "w:jc", justification(format.align));
      break;
    }
  }
  for (const DeltaFragment& fragment : line.fragments)
    addFragment(paragraph, fragment.text, fragment.attributes, styled);
}

void DocxWriter::addFragment(pugi::xml_node paragraph, std::string_view text,
                             const Json& attributes, bool styled) {
  const std::string link = splitInlineAttributes(attributes).link;
  // A missing link and a refused one end the same way, as an ordinary run, so the text itself is
  // kept.
  const std::optional<std::string> target = link.empty() ? std::nullopt : docxLinkTarget(link);
  if (!target) {
    addRun(paragraph, text, attributes, styled);
    return;
  }
  pugi::xml_node hyperlink = paragraph.append_child("w:hyperlink");
  // The id refers to an entry in the relationships part, which finish writes from the same list of
  // targets.
  hyperlink.append_attribute("r:id") = hyperlinkId(*target).c_str();
  hyperlink.append_attribute("w:history") = "1";
  addRun(hyperlink, text, attributes, styled);
}

void DocxWriter::addRun(pugi::xml_node parent, std::string_view text, const Json& attributes,
                        bool styled) {
  // Callers without formatting pass nullptr, which becomes JSON null and yields the default
  // settings.
  const DocxRunSettings settings = docxRunSettings(attributes);
  pugi::xml_node run = parent.append_child("w:r");
  pugi::xml_node properties = run.append_child("w:rPr");
  // The parent's element name tells whether the run sits in a hyperlink. The style comes first
  // because run properties, too, have a fixed order.
  if (std::string_view(parent.name()) == "w:hyperlink")
    child(properties, "w:rStyle", "Hyperlink");
  if (!styled) {
    pugi::xml_node fonts = child(properties, "w:rFonts");
    // Word picks the font by script, so the four slots are set alike to keep one font throughout.
    for (const char* slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
      fonts.append_attribute(slot) = kFont;
  }
  if (settings.bold) {
    child(properties, "w:b");
    child(properties, "w:bCs");
  }
  if (settings.italic) {
    child(properties, "w:i");
    child(properties, "w:iCs");
  }
  if (settings.decoration == RunDecoration::strike)
    child(properties, "w:strike");
  if (settings.colour) {
    // A colour text that does not convert is left out, and the run keeps the colour it inherits.
    if (const auto hex = docxHexColour(*settings.colour))
      child(properties, "w:color", hex->c_str());
  }
  // A styled run gets a size only when the fragment names one: "large" in a heading writes 34
  // half-points. An unstyled run without a size writes 28, from the default of 14 points.
  if (!styled || settings.sized) {
    const std::string size = std::to_string(docxHalfPoints(settings.points));
    child(properties, "w:sz", size.c_str());
    child(properties, "w:szCs", size.c_str());
  }
  // Underline is written here, apart from strike, because the schema places it after the sizes.
  if (settings.decoration == RunDecoration::underline)
    child(properties, "w:u", "single");
  addText(run, text);
}

void DocxWriter::addText(pugi::xml_node run, std::string_view text) {
  const std::string clean = xmlText(text);
  std::size_t start = 0;
  // Cuts the text at tabs and line feeds. "a\tb\n" gives text "a", a tab, text "b" and a break;
  // start then equals the size, no empty text element is added, and the loop ends. Empty text
  // leaves a run with properties only.
  while (start <= clean.size()) {
    const std::size_t end = std::min(clean.find_first_of("\t\n", start), clean.size());
    if (end > start) {
      pugi::xml_node node = run.append_child("w:t");
      // Without this, spaces at either end of a piece would be lost, such as the one after a
      // checklist box.
      node.append_attribute("xml:space") = "preserve";
      node.text().set(clean.substr(start, end - start).c_str());
    }
    if (end == clean.size())
      break;
    run.append_child(clean[end] == '\t' ? "w:tab" : "w:br");
    start = end + 1;
  }
}

std::string DocxWriter::hyperlinkId(const std::string& target) {
  // Ids start at rId5 because the first four belong to the fixed parts. Targets a, b, a get rId5,
  // rId6 and rId5 again. The id is computed from the list's size before the target is appended, so
  // position and id stay in step.
  const auto [it, added] =
      hyperlinkIds_.try_emplace(target, "rId" + std::to_string(hyperlinks_.size() + 5));
  if (added)
    hyperlinks_.push_back(target);
  return it->second;
}

void DocxWriter::addTable(const std::vector<IndexListRow>& rows) {
  if (rows.empty())
    return;
  // A table ends any list, as any other line would.
  numbering_.numIdOf({});
  pugi::xml_node table = body_.append_child("w:tbl");
  pugi::xml_node properties = table.append_child("w:tblPr");
  pugi::xml_node width = properties.append_child("w:tblW");
  // In "pct" units of a fiftieth of a percent, 5000 is the full text width.
  width.append_attribute("w:w") = "5000";
  width.append_attribute("w:type") = "pct";
  properties.append_child("w:tblLayout").append_attribute("w:type") = "fixed";
  pugi::xml_node grid = table.append_child("w:tblGrid");
  for (const int column : kColumns)
    grid.append_child("w:gridCol").append_attribute("w:w") = column;
  for (const IndexListRow& cells : rows) {
    pugi::xml_node row = table.append_child("w:tr");
    // Counts grid columns, not cells: after a first cell spanning two, the next one starts at
    // column 2.
    std::size_t column = 0;
    for (const IndexListCell& cell : cells) {
      addCell(row, cell, column);
      column += static_cast<std::size_t>(cell.span);
    }
  }
}

void DocxWriter::addCell(pugi::xml_node row, const IndexListCell& cell, std::size_t column) {
  pugi::xml_node tc = row.append_child("w:tc");
  pugi::xml_node properties = tc.append_child("w:tcPr");
  int width = 0;
  // Adds up the grid columns the cell covers: starting at column 1 with a span of 2 gives 4986 +
  // 4987 = 9973 twips. Columns past the grid add nothing.
  for (std::size_t i = column; i < column + static_cast<std::size_t>(cell.span); ++i)
    width += i < kColumns.size() ? kColumns[i] : 0;
  pugi::xml_node tcWidth = properties.append_child("w:tcW");
  tcWidth.append_attribute("w:w") = width;
  tcWidth.append_attribute("w:type") = "dxa";
  if (cell.span > 1)
    child(properties, "w:gridSpan").append_attribute("w:val") = cell.span;
  // Word requires a paragraph in each table cell, so one is added even where no text follows.
  pugi::xml_node paragraph = tc.append_child("w:p");
  pugi::xml_node paragraphProperties = paragraph.append_child("w:pPr");
  switch (cell.kind) {
    case IndexCellKind::title:
    case IndexCellKind::label: {
      // The cell is given as Delta attributes so that its link goes through the same checks as one
      // in running text.
      Json attributes = {{"bold", true}};
      if (cell.href && !cell.href->empty())
        attributes["link"] = *cell.href;
      addFragment(paragraph, cell.text, attributes, false);
      break;
    }
    case IndexCellKind::date:
      child(paragraphProperties, "w:jc", "right");
      addRun(paragraph, cell.text, nullptr, false);
      break;
    case IndexCellKind::rule: {
      // A thin empty line under a bottom border, as the HTML table's rule.
      pugi::xml_node border = child(child(properties, "w:tcBorders"), "w:bottom", "single");
      border.append_attribute("w:sz") = "4";
      border.append_attribute("w:space") = "0";
      border.append_attribute("w:color") = "A6A6A6";
      // With no run in the cell, the paragraph mark alone sets the line height. This size is in
      // half-points, so 4 means 2 points, while the border's 4 above is in eighths of a point.
      child(child(paragraphProperties, "w:rPr"), "w:sz", "4");
      break;
    }
    case IndexCellKind::check:
    case IndexCellKind::count:
    case IndexCellKind::description:
      addRun(paragraph, cell.text, nullptr, false);
      break;
  }
}

std::string DocxWriter::finish(std::string_view title, std::string_view creator) {
  // The section properties must be the last child of the body, so nothing may be added after this
  // point.
  pugi::xml_node section = body_.append_child("w:sectPr");
  pugi::xml_node page = section.append_child("w:pgSz");
  // Page sizes are in twips, 1440 to the inch: 8.5 by 11 inches. Changing the width or the side
  // margins calls for new kColumns, which fill the 12240 - 2 * 850 twips between them.
  page.append_attribute("w:w") = "12240";
  page.append_attribute("w:h") = "15840";
  pugi::xml_node margins = section.append_child("w:pgMar");
  for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
    margins.append_attribute(side) = "850";
  margins.append_attribute("w:header") = "709";
  margins.append_attribute("w:footer") = "709";
  margins.append_attribute("w:gutter") = "0";

  // The key decides on the embedded font as a whole: the content types, the font table, its
  // relationships and the font part must agree on whether there is one.
  std::optional<std::string> fontKey;
  if (font_)
    fontKey = docxFontKey(*font_);
  ZipWriter zip;
  zip.add("[Content_Types].xml", docxContentTypes(fontKey.has_value()));
  zip.add("_rels/.rels", docxPackageRelationships());
  zip.add("word/document.xml", xmlBytes(document_));
  // The targets go in the order they were first met, which is what makes the ids in the body point
  // to the right links.
  zip.add("word/_rels/document.xml.rels", docxDocumentRelationships(hyperlinks_));
  zip.add("word/styles.xml", docxStyles());
  zip.add("word/numbering.xml", docxNumbering(numbering_.orderedInstances()));
  zip.add("word/settings.xml", docxSettings());
  zip.add("word/fontTable.xml", docxFontTable(fontKey));
  if (fontKey) {
    zip.add("word/_rels/fontTable.xml.rels", docxFontTableRelationships());
    zip.add(kEmbeddedFontPart, obfuscateDocxFont(*font_, *fontKey));
  }
  zip.add("docProps/core.xml", docxCoreProperties(title, creator));
  return zip.finish();
}

}  // namespace zorv
