#include "import_export/read_view.h"

#include "import_export/delta_to_html.h"
#include "structured/index_list_tables.h"

namespace zorv {

std::string readViewHtml(const DropDoc& drop, bool hideTitle) {
  const std::string indent(10, ' ');
  if (drop.type == DropType::list) {
    std::string html = indent;
    if (!hideTitle)
      html += "<h2>" + escapeHtml(drop.title) + "</h2>";
    return html + "\n" + indent + indexListToHtmlTable(drop.body) + "\n" + indent;
  }
  if (hideTitle)
    return deltaToHtml(drop.body);
  // The converter escapes the title like all text, so it goes in as plain text.
  std::vector<Json> ops;
  ops.reserve(drop.body.size() + 2);
  ops.push_back({{"insert", drop.title}});
  ops.push_back({{"insert", "\n"}, {"attributes", {{"header", 2}}}});
  ops.insert(ops.end(), drop.body.begin(), drop.body.end());
  return deltaToHtml(ops);
}

}  // namespace zorv
