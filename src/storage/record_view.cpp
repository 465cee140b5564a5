/*
 * Finds an indexed field by scanning the record's fields and comparing path text, and parses the
 * stored JSON afresh on each json call.
 */
#include "storage/record_view.h"

namespace zorv {

const FieldValue* RecordView::field(std::string_view path) const {
  for (const IndexedField& field : record_->fields) {
    if (*field.path == path)
      return &field.value;
  }
  return nullptr;
}

Json RecordView::json() const {
  return Json::parse(*record_->text);
}

}  // namespace zorv
