/*
 * Assembles Word documents from Delta operations and drops. Operations are gathered in a vector,
 * parsed into blocks and handed to a DocxWriter, whose finish() gives the result. Tables go to the
 * writer directly, so everything gathered before one must be flushed first to keep the document's
 * order.
 */
#include "import_export/docx_build.h"

#include "import_export/delta_blocks.h"
#include "import_export/docx_font.h"
#include "import_export/docx_writer.h"
#include "import_export/flow_delta.h"
#include "structured/index_list_tables.h"

namespace zorv {
namespace {

constexpr const char* kParseError = "Не удалось распарсить Quill Delta";

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  // The separator depends on the text so far: {"A", "B"} gives "A, B".
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The title as a second-level heading, the authors (when there are any) as a third-level one.
std::vector<Json> headingOps(const std::vector<std::string>& authors, const std::string& title) {
  std::vector<Json> ops = {{{"insert", title + "\n"}, {"attributes", {{"header", 2}}}}};
  if (!authors.empty())
    ops.push_back({{"insert", joined(authors) + "\n"}, {"attributes", {{"header", 3}}}});
  return ops;
}

// Writes the operations gathered so far.
void flush(DocxWriter& writer, std::vector<Json>& ops) {
  writer.addBlocks(parseDeltaBlocks(ops));
  // Emptied so that the next flush does not write the same blocks again.
  ops.clear();
}

void append(std::vector<Json>& ops, const std::vector<Json>& more) {
  ops.insert(ops.end(), more.begin(), more.end());
}

}  // namespace

std::string buildDocx(const std::vector<std::string>& authors, const std::vector<Json>& ops,
                      const std::string& title) {
  std::vector<Json> all = headingOps(authors, title);
  append(all, ops);
  // Parsed as one piece and checked before a writer exists, so a failure leaves nothing half
  // built.
  const std::vector<DeltaBlock> blocks = parseDeltaBlocks(all);
  if (blocks.empty())
    throw DocxParseError(kParseError);
  DocxWriter writer(embeddedSansFont());
  writer.addBlocks(blocks);
  return writer.finish(title, joined(authors));
}

std::string buildDropDocx(const DropDoc& drop) {
  DocxWriter writer(embeddedSansFont());
  // No authors are passed, so only the title heading appears.
  std::vector<Json> ops = headingOps({}, drop.title);
  if (drop.type == DropType::list) {
    flush(writer, ops);
    writer.addTable(indexListTableRows(drop.body));
  } else {
    append(ops, drop.body);
    flush(writer, ops);
  }
  return writer.finish(drop.title, "");
}

std::string buildFlowDocx(const std::vector<std::string>& authors, const std::string& title,
                          const std::vector<DropDoc>& drops, bool showTitles) {
  DocxWriter writer(embeddedSansFont());
  std::vector<Json> ops = headingOps(authors, title);
  for (const DropDoc& drop : drops) {
    if (showTitles)
      append(ops, flowTitleOps(drop));
    if (drop.type == DropType::list) {
      flush(writer, ops);
      writer.addTable(indexListTableRows(drop.body));
    } else {
      append(ops, drop.body);
    }
    // Each drop is followed by a line break, also after a table, where it opens the next gathered
    // run.
    ops.push_back({{"insert", "\n"}});
  }
  // Writes what follows the last table, or the whole flow when it has no list drop.
  flush(writer, ops);
  return writer.finish(title, joined(authors));
}

}  // namespace zorv
