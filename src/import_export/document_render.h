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
// its index list as a table: the text table, a Markdown table or an HTML table.
std::string renderDropDocument(const DropDoc& drop, AppMimeTypes kind);

// The unzipped bytes of a flow's drops, in flow order, as a document of the kind. Text and
// HTML render the flow's combined Delta, with the drops' titles as headings when showTitles is
// set; a list drop there is its table. Markdown takes each drop under its own heading.
std::string renderFlowDocument(const FlowDoc& flow, const std::vector<DropDoc>& drops,
                               AppMimeTypes kind, bool showTitles);

}  // namespace zorv
