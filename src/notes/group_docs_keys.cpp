/*
 * Folds one document's area and tags into the running sets.
 */
#include "notes/group_docs_keys.h"

namespace zorv {

void addDocKeys(GropedKeys& keys, const Doc& doc) {
  keys.areas.insert(doc.area);
  for (const auto& tag : doc.tags)
    keys.tags.insert(tag);
}

}  // namespace zorv
