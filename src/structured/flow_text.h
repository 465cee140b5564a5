#pragma once

#include <functional>
#include <string>

#include "documents/flow_doc.h"

namespace zorv {

// A flow's book settings as plain text: one "name: value" line per book field with a readable
// value, in field order; a list as its elements joined with ", ". `label` turns a field name
// into the shown one (the name itself by default).
std::string flowToText(const FlowDoc& flow,
                       const std::function<std::string(const std::string&)>& label = {});

}  // namespace zorv
