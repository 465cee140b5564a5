#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "documents/json.h"

namespace zorv {

// A value that lists filter and sort by, indexed once per record revision: top-level scalar
// members, members of top-level objects as "object.member", and arrays of texts.
using FieldValue =
    std::variant<std::nullptr_t, bool, double, std::string, std::vector<std::string>>;

struct IndexedField {
  // Interned by the database: records share one copy of each path.
  const std::string* path;
  FieldValue value;
};

// The one form of a record kept in memory; its file line is encoded again when needed.
struct StoredRecord {
  // Compact JSON of the value; shared so that work off the loop's thread can read a snapshot
  // that a later write does not change.
  std::shared_ptr<const std::string> text;
  std::vector<IndexedField> fields;  // sized to fit
  std::uint64_t revision = 0;
};

// Read access to a stored record for filters and sort orders, without parsing its JSON.
class RecordView {
 public:
  RecordView(const std::string& key, const StoredRecord& record) : key_(&key), record_(&record) {}

  const std::string& key() const { return *key_; }
  // Changes whenever the record is written; callers may cache derived values per revision.
  std::uint64_t revision() const { return record_->revision; }
  const std::string& text() const { return *record_->text; }
  // The same text, kept alive for as long as the caller holds it.
  const std::shared_ptr<const std::string>& sharedText() const { return record_->text; }
  // The indexed value at a path ("area", "options.blur"), or nullptr when the record has none.
  const FieldValue* field(std::string_view path) const;
  // The whole record, parsed now.
  Json json() const;

 private:
  const std::string* key_;
  const StoredRecord* record_;
};

}  // namespace zorv
