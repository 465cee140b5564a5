/*
 * Joins drops into one Delta by appending their operations in order, with list drops turned into
 * list lines first.
 */
#include "import_export/flow_delta.h"

#include "structured/index_list_tables.h"

namespace zorv {

std::vector<Json> dropBodyAsDelta(const DropDoc& drop) {
  return drop.type == DropType::list ? indexListToDelta(drop.body) : drop.body;
}

std::vector<Json> flowTitleOps(const DropDoc& drop) {
  std::vector<Json> ops;
  // An empty insert is no valid operation; the heading line stays.
  if (!drop.title.empty())
    ops.push_back({{"insert", drop.title}});
  // A Delta keeps line formats on the newline that ends the line, so the heading level goes here
  // and not on the title's text.
  ops.push_back({{"insert", "\n"}, {"attributes", {{"header", 2}}}});
  ops.push_back({{"insert", "\n"}});
  return ops;
}

std::vector<Json> flowToDelta(const std::vector<DropDoc>& drops, bool showTitles) {
  std::vector<Json> ops;
  for (const DropDoc& drop : drops) {
    if (showTitles) {
      const std::vector<Json> title = flowTitleOps(drop);
      ops.insert(ops.end(), title.begin(), title.end());
    }
    const std::vector<Json> body = dropBodyAsDelta(drop);
    ops.insert(ops.end(), body.begin(), body.end());
    // Ends the drop, so that the next one's first text cannot run on into its last line.
    ops.push_back({{"insert", "\n"}});
  }
  return ops;
}

}  // namespace zorv
