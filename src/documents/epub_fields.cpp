/*
 * Builds one table of field names and value kinds on first call and shares it by reference.
 * Reading a flow's body walks this table, so a name missing here is dropped from the body.
 */
#include "documents/epub_fields.h"

namespace zorv {

const std::vector<ConfigMapItem>& epubFields() {
  static const std::vector<ConfigMapItem> kFields = {
      {.name = "title", .type = ConfigMapTypes::string},
      {.name = "authors", .type = ConfigMapTypes::strings},
      {.name = "language",
       .type = ConfigMapTypes::select,
       .options = ConfigMapOptions{{"en", "English"}, {"ru", "Russian"}}},
      {.name = "description", .type = ConfigMapTypes::multiline},
      {.name = "identifier", .type = ConfigMapTypes::string},
      {.name = "navigationInSpine", .type = ConfigMapTypes::boolean},
      {.name = "navigationTitle", .type = ConfigMapTypes::string},
      {.name = "cssContent", .type = ConfigMapTypes::multiline},
      {.name = "coverImage", .type = ConfigMapTypes::multiline},
  };
  return kFields;
}

}  // namespace zorv
