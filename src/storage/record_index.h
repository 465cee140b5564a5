#pragma once

#include <vector>

#include "documents/json.h"
#include "storage/record_view.h"

namespace simdjson::dom {
class element;
}

namespace zorv {

// The fields that lists filter and sort by: top-level scalars and arrays of texts, and the same
// one level down inside top-level objects ("options.blur"). Both forms give the same index.
std::vector<IndexedField> indexFields(const Json& value);
std::vector<IndexedField> indexFields(const simdjson::dom::element& value);

}  // namespace zorv
