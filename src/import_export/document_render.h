#pragma once

#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "import_export/app_mime_types.h"

namespace zorv {

// The author of a document whose user named none.
inline constexpr const char* kDefaultAuthor = "zorvapp";

// A kind a drop or flow can be rendered into: every kind except the data archives.
bool isDocumentKind(AppMimeTypes kind);

// The unzipped bytes of one drop as a document of the kind (isDocumentKind). A list drop gives
// its index list as a table: the text table, a Markdown table, an HTML table, a table chapter
// of the book or a real table of the Word document. Throws DocxParseError for a Word document
// without a paragraph.
std::string renderDropDocument(const DropDoc& drop, AppMimeTypes kind);

// The unzipped bytes of a flow's drops, in flow order, as a document of the kind. Text and
// HTML render the flow's combined Delta, with the drops' titles as headings when showTitles is
// set; a list drop there is its table. Markdown and EPUB take each drop under its own heading
// or chapter title. The book takes its settings from the flow's body (authors, title, language
// "en" and the rest by default); the Word document has the flow's title and the default author.
std::string renderFlowDocument(const FlowDoc& flow, const std::vector<DropDoc>& drops,
                               AppMimeTypes kind, bool showTitles);

}  // namespace zorv
