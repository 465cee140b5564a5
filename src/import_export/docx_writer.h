#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import_export/delta_blocks.h"
#include "import_export/docx_list_numbering.h"
#include "import_export/docx_run.h"
#include "structured/index_list_tables.h"

namespace zorv {

// Writes a Word document (WordprocessingML in a ZIP) from Delta blocks and index-list tables, in
// the order they are added: one Letter-sized portrait section with 850-twip margins.
// - A heading line is a "Heading" + level paragraph, left-aligned, first line indented 709 twips.
// - Each bullet or ordered list line is one item of Word's own numbering, holding the line's runs
//   with their formatting, its indent as the numbering level. A checklist line is a paragraph
//   starting with ☒ or ☐.
// - Quote and code lines take the Quote and Code Block styles; other lines are paragraphs aligned
//   by the line's "align", 20 twips before and after, first line indented 709 twips.
// - Each fragment is a run set by docxRunSettings. Headings and code blocks take the font and the
//   default size from their style (the heading styles use the embedded sans font), so their runs
//   only carry what the fragment's attributes set.
// - A link whose target passes sanitizeLinkUrl becomes an external hyperlink; others stay text.
// Text that XML cannot hold is left out (xmlText).
class DocxWriter {
 public:
  // `sansFont`: the TrueType font to embed, or none for a document without one.
  explicit DocxWriter(std::optional<std::string> sansFont);

  void addBlocks(const std::vector<DeltaBlock>& blocks);
  // No rows add nothing.
  void addTable(const std::vector<IndexListRow>& rows);
  // The bytes of the .docx file, with the title and creator in its properties.
  std::string finish(std::string_view title, std::string_view creator);

 private:
  void addLine(const DeltaBlock& block, const DeltaLine& line);
  // A run, inside a hyperlink when the attributes carry a safe link.
  void addFragment(pugi::xml_node paragraph, std::string_view text, const Json& attributes,
                   bool styled);
  void addRun(pugi::xml_node parent, std::string_view text, const Json& attributes, bool styled);
  // Tabs and line feeds become Word's tab and break elements.
  void addText(pugi::xml_node run, std::string_view text);
  // The relationship id of the hyperlink to a target, one per target.
  std::string hyperlinkId(const std::string& target);
  void addCell(pugi::xml_node row, const IndexListCell& cell, std::size_t column);

  std::optional<std::string> font_;
  pugi::xml_document document_;
  pugi::xml_node body_;
  DocxListNumbering numbering_;
  std::vector<std::string> hyperlinks_;
  std::unordered_map<std::string, std::string> hyperlinkIds_;
};

// A link target as a hyperlink may carry it: through sanitizeLinkUrl and decodeLinkEntities,
// white space and characters URIs refuse percent-encoded; none when it is not safe or empty.
std::optional<std::string> docxLinkTarget(std::string_view link);

}  // namespace zorv
