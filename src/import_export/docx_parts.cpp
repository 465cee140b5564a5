/*
 * Builds the XML parts that surround the main text of a Word package: content types,
 * relationships, styles, settings, numbering, font table and core properties. The builders start a
 * pugixml document with startXml(), fill it and return it through xmlBytes(); no state passes
 * between calls. The parts still depend on each other through ids: relationship, style and
 * numbering ids have to agree across them and with the document body that refers to them.
 */
#include "import_export/docx_parts.h"

#include "import_export/xml_text.h"

namespace zorv {
namespace {

constexpr const char* kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kOfficeRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

class StringWriter : public pugi::xml_writer {
 public:
  // pugixml hands the output over in pieces, so each call appends.
  void write(const void* data, std::size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
  std::string text;
};

// pugixml copies attribute text, so the c_str() of a temporary is enough here and in the functions
// below.
void relationship(pugi::xml_node parent, const std::string& id, const std::string& type,
                  const std::string& target) {
  pugi::xml_node node = parent.append_child("Relationship");
  node.append_attribute("Id") = id.c_str();
  node.append_attribute("Type") = type.c_str();
  node.append_attribute("Target") = target.c_str();
}

// A prefix has to be declared before it is used: w: names the elements, and the font table needs
// r: for its r:id.
pugi::xml_node wordRoot(pugi::xml_document& document, const char* root) {
  pugi::xml_node node = startXml(document, root);
  node.append_attribute("xmlns:w") = kWordNamespace;
  node.append_attribute("xmlns:r") = kRelationshipsNamespace;
  return node;
}

// With no value the element stays bare, which for an on/off property such as w:b means on.
pugi::xml_node child(pugi::xml_node parent, const char* name, const char* value = nullptr) {
  pugi::xml_node node = parent.append_child(name);
  if (value != nullptr)
    node.append_attribute("w:val") = value;
  return node;
}

// Heading levels 1..6: sizes in half-points, sans, bold, with the outline level Word's navigation
// and tables of contents read.
void addHeadingStyle(pugi::xml_node styles, int level) {
  // Indexed by level - 1: level 1 gives 48, which is 24 pt, and outline level 0. A level other
  // than 1..6 would read outside the array.
  static constexpr int kSizes[] = {48, 40, 34, 30, 28, 28};
  const std::string id = "Heading" + std::to_string(level);
  const std::string name = "heading " + std::to_string(level);
  const std::string size = std::to_string(kSizes[level - 1]);
  const std::string outline = std::to_string(level - 1);
  const std::string font(kEmbeddedFontName);
  pugi::xml_node style = styles.append_child("w:style");
  style.append_attribute("w:type") = "paragraph";
  style.append_attribute("w:styleId") = id.c_str();
  // The format's schema fixes the order of child elements, so name, basedOn, next, uiPriority,
  // qFormat, pPr and rPr have to stay in this sequence.
  child(style, "w:name", name.c_str());
  child(style, "w:basedOn", "Normal");
  child(style, "w:next", "Normal");
  child(style, "w:uiPriority", "9");
  child(style, "w:qFormat");
  pugi::xml_node paragraph = style.append_child("w:pPr");
  // Keeps a heading on the same page as the paragraph after it, and its own lines together.
  child(paragraph, "w:keepNext");
  child(paragraph, "w:keepLines");
  pugi::xml_node spacing = child(paragraph, "w:spacing");
  spacing.append_attribute("w:before") = level <= 2 ? "360" : "240";
  spacing.append_attribute("w:after") = "120";
  child(paragraph, "w:outlineLvl", outline.c_str());
  pugi::xml_node run = style.append_child("w:rPr");
  pugi::xml_node fonts = child(run, "w:rFonts");
  for (const char* slot : {"w:ascii", "w:hAnsi", "w:cs"})
    fonts.append_attribute(slot) = font.c_str();
  child(run, "w:b");
  child(run, "w:bCs");
  // Levels 5 and 6 share size 28; italics tell them apart.
  if (level == 6)
    child(run, "w:i");
  child(run, "w:sz", size.c_str());
  child(run, "w:szCs", size.c_str());
}

}  // namespace

std::string xmlBytes(const pugi::xml_document& document) {
  StringWriter writer;
  // Raw format adds no indentation or line breaks, so a part holds just what its builder appended.
  document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(writer.text);
}

pugi::xml_node startXml(pugi::xml_document& document, const char* root) {
  // save() writes a default declaration only when the document has none; this one adds encoding
  // and standalone.
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  declaration.append_attribute("standalone") = "yes";
  return document.append_child(root);
}

// A part is typed by its Override if it has one, else by the Default of its extension; .rels files
// and the font rely on the latter. A new part in the package needs a matching entry here, and
// withFont must agree with whether the font is packed.
std::string docxContentTypes(bool withFont) {
  pugi::xml_document document;
  pugi::xml_node types = startXml(document, "Types");
  types.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
  const auto byExtension = [&](const char* extension, const char* type) {
    pugi::xml_node node = types.append_child("Default");
    node.append_attribute("Extension") = extension;
    node.append_attribute("ContentType") = type;
  };
  const auto byPart = [&](const char* part, const char* type) {
    pugi::xml_node node = types.append_child("Override");
    node.append_attribute("PartName") = part;
    node.append_attribute("ContentType") = type;
  };
  byExtension("rels", "application/vnd.openxmlformats-package.relationships+xml");
  byExtension("xml", "application/xml");
  if (withFont)
    byExtension("odttf", "application/vnd.openxmlformats-officedocument.obfuscatedFont");
  const std::string word = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  byPart("/word/document.xml", (word + "document.main+xml").c_str());
  byPart("/word/styles.xml", (word + "styles+xml").c_str());
  byPart("/word/numbering.xml", (word + "numbering+xml").c_str());
  byPart("/word/settings.xml", (word + "settings+xml").c_str());
  byPart("/word/fontTable.xml", (word + "fontTable+xml").c_str());
  byPart("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  return xmlBytes(document);
}

// The entry point of the package: a reader follows these to the main document and the core
// properties. Targets are relative to the package root.
std::string docxPackageRelationships() {
  pugi::xml_document document;
  pugi::xml_node root = startXml(document, "Relationships");
  root.append_attribute("xmlns") = kPackageRelationships;
  relationship(root, "rId1", std::string(kOfficeRelationship) + "officeDocument",
               "word/document.xml");
  relationship(root, "rId2",
               "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
               "core-properties",
               "docProps/core.xml");
  return xmlBytes(document);
}

std::string docxDocumentRelationships(const std::vector<std::string>& hyperlinks) {
  pugi::xml_document document;
  pugi::xml_node root = startXml(document, "Relationships");
  root.append_attribute("xmlns") = kPackageRelationships;
  const std::string office(kOfficeRelationship);
  relationship(root, "rId1", office + "styles", "styles.xml");
  relationship(root, "rId2", office + "numbering", "numbering.xml");
  relationship(root, "rId3", office + "settings", "settings.xml");
  relationship(root, "rId4", office + "fontTable", "fontTable.xml");
  // rId1 to rId4 are taken above, so hyperlinks[0] is rId5 and hyperlinks[3] is rId8. The document
  // body has to number its links the same way and in the same order.
  for (std::size_t i = 0; i < hyperlinks.size(); ++i) {
    relationship(root, "rId" + std::to_string(i + 5), office + "hyperlink", hyperlinks[i]);
    // Marks the target as an address outside the package, not a part in it. last_child() is the
    // relationship appended just above, so the two lines belong together.
    root.last_child().append_attribute("TargetMode") = "External";
  }
  return xmlBytes(document);
}

std::string docxFontTableRelationships() {
  pugi::xml_document document;
  pugi::xml_node root = startXml(document, "Relationships");
  root.append_attribute("xmlns") = kPackageRelationships;
  // The font table lies in word/, so that prefix is cut from the part name, which has to begin
  // with it. docxFontTable() refers to this entry as rId1.
  relationship(root, "rId1", std::string(kOfficeRelationship) + "font",
               std::string(kEmbeddedFontPart.substr(std::string_view("word/").size())));
  return xmlBytes(document);
}

std::string docxStyles() {
  pugi::xml_document document;
  pugi::xml_node styles = wordRoot(document, "w:styles");
  pugi::xml_node defaults = styles.append_child("w:docDefaults");
  pugi::xml_node run = defaults.append_child("w:rPrDefault").append_child("w:rPr");
  pugi::xml_node fonts = child(run, "w:rFonts");
  for (const char* slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
    fonts.append_attribute(slot) = "Times New Roman";
  // Sizes count in half-points, so 28 is 14 pt.
  child(run, "w:sz", "28");
  child(run, "w:szCs", "28");
  child(run, "w:lang", "en-US");
  pugi::xml_node spacing =
      child(defaults.append_child("w:pPrDefault").append_child("w:pPr"), "w:spacing");
  spacing.append_attribute("w:after") = "0";
  // Under the auto rule this counts in 240ths of a line: 276 / 240 = 1.15 lines.
  spacing.append_attribute("w:line") = "276";
  spacing.append_attribute("w:lineRule") = "auto";

  const auto paragraphStyle = [&](const char* id, const char* name) {
    pugi::xml_node style = styles.append_child("w:style");
    style.append_attribute("w:type") = "paragraph";
    style.append_attribute("w:styleId") = id;
    child(style, "w:name", name);
    return style;
  };
  pugi::xml_node normal = paragraphStyle("Normal", "Normal");
  // Makes Normal the style of paragraphs that name none. The lookup of w:type finds the attribute
  // that paragraphStyle() has just set.
  normal.insert_attribute_after("w:default", normal.attribute("w:type")) = "1";
  child(normal, "w:qFormat");
  for (int level = 1; level <= 6; ++level)
    addHeadingStyle(styles, level);

  pugi::xml_node list = paragraphStyle("ListParagraph", "List Paragraph");
  child(list, "w:basedOn", "Normal");
  child(list, "w:uiPriority", "34");
  child(list, "w:qFormat");
  pugi::xml_node listIndent = child(list.append_child("w:pPr"), "w:ind");
  // Indents count in twentieths of a point: 720 is 36 pt, half an inch.
  listIndent.append_attribute("w:left") = "720";

  pugi::xml_node quote = paragraphStyle("Quote", "Quote");
  child(quote, "w:basedOn", "Normal");
  child(quote, "w:uiPriority", "29");
  child(quote, "w:qFormat");
  pugi::xml_node quoteParagraph = quote.append_child("w:pPr");
  pugi::xml_node border = child(quoteParagraph.append_child("w:pBdr"), "w:left", "single");
  // Border width counts in eighths of a point, so 18 is 2.25 pt; w:space is in whole points.
  border.append_attribute("w:sz") = "18";
  border.append_attribute("w:space") = "8";
  border.append_attribute("w:color") = "A6A6A6";
  pugi::xml_node quoteIndent = child(quoteParagraph, "w:ind");
  quoteIndent.append_attribute("w:left") = "567";
  quoteIndent.append_attribute("w:right") = "567";
  child(child(quote, "w:rPr"), "w:color", "404040");

  pugi::xml_node code = paragraphStyle("CodeBlock", "Code Block");
  child(code, "w:basedOn", "Normal");
  child(code, "w:qFormat");
  pugi::xml_node shading = child(code.append_child("w:pPr"), "w:shd", "clear");
  shading.append_attribute("w:color") = "auto";
  shading.append_attribute("w:fill") = "F2F2F2";
  pugi::xml_node codeRun = code.append_child("w:rPr");
  pugi::xml_node codeFonts = child(codeRun, "w:rFonts");
  for (const char* slot : {"w:ascii", "w:hAnsi", "w:cs"})
    codeFonts.append_attribute(slot) = "Courier New";
  child(codeRun, "w:sz", "22");
  child(codeRun, "w:szCs", "22");

  pugi::xml_node link = styles.append_child("w:style");
  link.append_attribute("w:type") = "character";
  link.append_attribute("w:styleId") = "Hyperlink";
  child(link, "w:name", "Hyperlink");
  child(link, "w:uiPriority", "99");
  pugi::xml_node linkRun = link.append_child("w:rPr");
  child(linkRun, "w:color", "0563C1");
  child(linkRun, "w:u", "single");
  return xmlBytes(document);
}

std::string docxSettings() {
  pugi::xml_document document;
  pugi::xml_node settings = wordRoot(document, "w:settings");
  child(settings, "w:embedTrueTypeFonts");
  child(settings, "w:defaultTabStop", "709");
  child(settings, "w:characterSpacingControl", "doNotCompress");
  // Without this setting Word opens the file in compatibility mode, with the layout rules of older
  // releases.
  pugi::xml_node compat = child(settings, "w:compat").append_child("w:compatSetting");
  compat.append_attribute("w:name") = "compatibilityMode";
  compat.append_attribute("w:uri") = "http://schemas.microsoft.com/office/word";
  compat.append_attribute("w:val") = "15";
  return xmlBytes(document);
}

// Two templates, 0 for bullets and 1 for ordered items, carry the look of the levels; the w:num
// instances point to them and carry the counts. The schema wants the w:abstractNum elements before
// the first w:num, hence the separate loops.
std::string docxNumbering(const std::vector<DocxListNumbering::Starts>& ordered) {
  pugi::xml_document document;
  pugi::xml_node numbering = wordRoot(document, "w:numbering");
  static constexpr const char* kBullets[] = {"•", "◦", "▪"};
  static constexpr const char* kFormats[] = {"decimal", "lowerLetter", "lowerRoman"};
  for (int abstract = 0; abstract < 2; ++abstract) {
    const bool bullets = abstract == 0;
    pugi::xml_node definition = numbering.append_child("w:abstractNum");
    definition.append_attribute("w:abstractNumId") = abstract;
    child(definition, "w:multiLevelType", "hybridMultilevel");
    for (int level = 0; level < DocxListNumbering::kLevels; ++level) {
      pugi::xml_node lvl = definition.append_child("w:lvl");
      lvl.append_attribute("w:ilvl") = level;
      child(lvl, "w:start", "1");
      // Formats repeat after three levels: 0 is decimal, 1 letters, 2 roman, 3 decimal again.
      child(lvl, "w:numFmt", bullets ? "bullet" : kFormats[level % 3]);
      // Placeholders count levels from 1, so level 2 gets "%3." and shows just its own number.
      const std::string text =
          bullets ? kBullets[level % 3] : "%" + std::to_string(level + 1) + ".";
      child(lvl, "w:lvlText", text.c_str());
      child(lvl, "w:lvlJc", "left");
      pugi::xml_node indent = child(lvl.append_child("w:pPr"), "w:ind");
      // Text starts at 720 for level 0 and 6480 for level 8; the marker hangs 360 to its left.
      indent.append_attribute("w:left") = 720 * (level + 1);
      indent.append_attribute("w:hanging") = 360;
    }
  }
  pugi::xml_node bullet = numbering.append_child("w:num");
  bullet.append_attribute("w:numId") = DocxListNumbering::kBulletNumId;
  child(bullet, "w:abstractNumId", "0");
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    pugi::xml_node num = numbering.append_child("w:num");
    // ordered[0] gets numId 2, the id that DocxListNumbering::numIdOf() returned when it added
    // that instance; reordering the vector would break the match.
    num.append_attribute("w:numId") = DocxListNumbering::kBulletNumId + 1 + static_cast<int>(i);
    child(num, "w:abstractNumId", "1");
    // Instances of one template would otherwise go on counting from each other. Starts of {3, 1,
    // ...} make the next top-level item 3 and let the second level begin at 1.
    for (int level = 0; level < DocxListNumbering::kLevels; ++level) {
      pugi::xml_node override = num.append_child("w:lvlOverride");
      override.append_attribute("w:ilvl") = level;
      override.append_child("w:startOverride").append_attribute("w:val") =
          ordered[i][static_cast<std::size_t>(level)];
    }
  }
  return xmlBytes(document);
}

std::string docxFontTable(const std::optional<std::string>& fontKey) {
  pugi::xml_document document;
  pugi::xml_node fonts = wordRoot(document, "w:fonts");
  pugi::xml_node serif = fonts.append_child("w:font");
  serif.append_attribute("w:name") = "Times New Roman";
  child(serif, "w:panose1", "02020603050405020304");
  child(serif, "w:charset", "00");
  child(serif, "w:family", "roman");
  child(serif, "w:pitch", "variable");
  // The key must be the one the packed font was masked with, or Word cannot restore the font's
  // first 32 bytes. Without a key the sans font gets no entry.
  if (fontKey) {
    const std::string name(kEmbeddedFontName);
    pugi::xml_node sans = fonts.append_child("w:font");
    sans.append_attribute("w:name") = name.c_str();
    child(sans, "w:charset", "00");
    child(sans, "w:family", "swiss");
    child(sans, "w:pitch", "variable");
    pugi::xml_node embedded = sans.append_child("w:embedRegular");
    embedded.append_attribute("r:id") = "rId1";
    embedded.append_attribute("w:fontKey") = fontKey->c_str();
  }
  return xmlBytes(document);
}

std::string docxCoreProperties(std::string_view title, std::string_view creator) {
  pugi::xml_document document;
  pugi::xml_node root = startXml(document, "cp:coreProperties");
  root.append_attribute("xmlns:cp") =
      "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
  root.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
  root.append_attribute("xmlns:dcterms") = "http://purl.org/dc/terms/";
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  root.append_child("dc:title").text().set(xmlText(title).c_str());
  // An empty creator leaves the element out instead of writing a blank author.
  if (!creator.empty())
    root.append_child("dc:creator").text().set(xmlText(creator).c_str());
  return xmlBytes(document);
}

}  // namespace zorv
