#pragma once

#include <vector>

#include "documents/doc.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/text_set.h"

namespace zorv {

// The areas and the tags found in a list of documents, each in order of first appearance.
struct GropedKeys {
  TextSet areas;
  TextSet tags;

  bool operator==(const GropedKeys&) const = default;
};

void addDocKeys(GropedKeys& keys, const Doc& doc);

template <typename D>
GropedKeys groupDocsKeys(const std::vector<D>& docs) {
  GropedKeys keys;
  for (const auto& doc : docs) {
    if constexpr (requires { *doc; })
      addDocKeys(keys, *doc);
    else
      addDocKeys(keys, doc);
  }
  return keys;
}

}  // namespace zorv
