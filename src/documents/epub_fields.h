#pragma once

#include <vector>

#include "documents/config_map_item.h"

namespace zorv {

// The book fields of a flow, in the order flows keep and forms show them.
const std::vector<ConfigMapItem>& epubFields();

}  // namespace zorv
