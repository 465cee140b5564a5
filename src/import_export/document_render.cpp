/*
 * Picks the renderer for a document kind and prepares its input, for a single drop or a whole
 * flow. Both render functions switch over the kind and return the bytes; zip kinds give the same
 * bytes as their plain ones, as no archive is made here. List drops need their own path: for text
 * and HTML flows their bodies are swapped for tables here, while the Markdown, EPUB and Word
 * builders receive the drops unchanged.
 */
#include "import_export/document_render.h"

#include <algorithm>
#include <stdexcept>

#include "documents/delta_text.h"
#include "documents/flow_body_map.h"
#include "import_export/delta_to_html.h"
#include "import_export/docx_build.h"
#include "import_export/epub_build.h"
#include "import_export/flow_delta.h"
#include "import_export/markdown_builder.h"
#include "structured/drop_text.h"
#include "structured/index_list_tables.h"

namespace zorv {
namespace {

const std::vector<std::string>& defaultAuthors() {
  static const std::vector<std::string> authors{kDefaultAuthor};
  return authors;
}

bool isList(const DropDoc& drop) {
  return drop.type == DropType::list;
}

// The text of a flow: a list drop's body stands in the combined Delta as its text table.
std::string flowText(const std::vector<DropDoc>& drops, bool showTitles) {
  if (std::none_of(drops.begin(), drops.end(), isList))
    return deltaToText(flowToDelta(drops, showTitles));
  std::vector<DropDoc> asText = drops;
  for (DropDoc& drop : asText) {
    if (isList(drop)) {
      // The closing newline ends the table's last line, so the next drop starts on its own.
      drop.body = {Json{{"insert", indexListToTextTable(drop.body) + "\n"}}};
      // Retyped so that the new body is taken as ordinary text, not as an index list.
      drop.type = DropType::text;
    }
  }
  return deltaToText(flowToDelta(asText, showTitles));
}

// The HTML of a flow's combined Delta, except that each list drop is its HTML table: the runs
// of text drops between list drops are rendered as they are.
std::string flowHtml(const std::vector<DropDoc>& drops, bool showTitles) {
  if (std::none_of(drops.begin(), drops.end(), isList))
    return deltaToHtml(flowToDelta(drops, showTitles));
  std::string html;
  // Neighbouring text drops are gathered here: text A, text B, list C, text D gives one rendering
  // of A and B, the table of C, then one of D.
  std::vector<DropDoc> run;
  const auto flush = [&] {
    if (!run.empty())
      html += deltaToHtml(flowToDelta(run, showTitles));
    run.clear();
  };
  for (const DropDoc& drop : drops) {
    if (!isList(drop)) {
      run.push_back(drop);
      continue;
    }
    // What stands before the list has to reach the output first.
    flush();
    // The list drop bypasses flowToDelta(), so its heading is written by hand and the title
    // escaped.
    if (showTitles)
      html += "<h2>" + escapeHtml(drop.title) + "</h2>";
    html += indexListToHtmlTable(drop.body);
  }
  flush();
  return html;
}

std::string flowBook(const FlowDoc& flow, const std::vector<DropDoc>& drops) {
  const FlowBodyMap book(flow.body);
  const auto authors = book.authors();
  const EpubOptions options{.description = book.description(),
                            .identifier = book.identifier(),
                            .language = book.language().value_or("en"),
                            .cssContent = book.cssContent(),
                            .coverImage = book.coverImage(),
                            .navigationTitle = book.navigationTitle(),
                            .navigationInSpine = book.navigationInSpine()};
  // An empty author list counts as none, while the flow's title steps in only when the book has no
  // title value at all.
  return buildEpub(authors && !authors->empty() ? *authors : defaultAuthors(), drops,
                   book.title().value_or(flow.title), options);
}

}  // namespace

bool isDocumentKind(AppMimeTypes kind) {
  return kind != AppMimeTypes::json && kind != AppMimeTypes::jsonZip;
}

std::string renderDropDocument(const DropDoc& drop, AppMimeTypes kind) {
  switch (kind) {
    case AppMimeTypes::text:
    case AppMimeTypes::textZip:
      return dropToText(drop);
    case AppMimeTypes::md:
    case AppMimeTypes::mdZip:
      return buildMarkdownDocument({drop}, defaultAuthors());
    case AppMimeTypes::html:
    case AppMimeTypes::htmlZip:
      return isList(drop) ? htmlPage(indexListToHtmlTable(drop.body))
                          : deltaToHtml(drop.body, true);
    case AppMimeTypes::epub:
      return buildEpub(defaultAuthors(), {drop}, drop.title);
    case AppMimeTypes::docx:
      return buildDropDocx(drop);
    default:
      break;
  }
  // The data archives json and jsonZip end here, so callers check isDocumentKind() first.
  throw std::invalid_argument("no document kind");
}

// showTitles affects text, HTML and Word; the Markdown and EPUB branches do not pass it on.
std::string renderFlowDocument(const FlowDoc& flow, const std::vector<DropDoc>& drops,
                               AppMimeTypes kind, bool showTitles) {
  switch (kind) {
    case AppMimeTypes::text:
    case AppMimeTypes::textZip:
      return flowText(drops, showTitles);
    case AppMimeTypes::md:
    case AppMimeTypes::mdZip:
      return buildMarkdownDocument(drops, defaultAuthors(), flow.title);
    case AppMimeTypes::html:
    case AppMimeTypes::htmlZip:
      return htmlPage(flowHtml(drops, showTitles));
    case AppMimeTypes::epub:
      return flowBook(flow, drops);
    case AppMimeTypes::docx:
      return buildFlowDocx(defaultAuthors(), flow.title, drops, showTitles);
    default:
      break;
  }
  throw std::invalid_argument("no document kind");
}

}  // namespace zorv
