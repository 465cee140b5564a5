#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/json.h"

namespace zorv {

// A Delta without a paragraph to write; what() is the message shown for it.
class DocxParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Word document of a Delta under the title as a second-level heading and, when there are
// authors, their names joined with ", " as a third-level heading (see DocxWriter for the rest).
// Throws DocxParseError when the Delta has no paragraphs.
std::string buildDocx(const std::vector<std::string>& authors, const std::vector<Json>& ops,
                      const std::string& title);

// One drop: its title as the heading, its body; a list drop's index list as a real table.
std::string buildDropDocx(const DropDoc& drop);

// A flow: as buildDocx over flowToDelta(drops, showTitles), except that a list drop becomes a
// real table instead of list lines.
std::string buildFlowDocx(const std::vector<std::string>& authors, const std::string& title,
                          const std::vector<DropDoc>& drops, bool showTitles);

}  // namespace zorv
