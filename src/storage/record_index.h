#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/json.h"
#include "storage/field_paths.h"
#include "storage/record_view.h"

namespace simdjson::dom {
class element;
}

namespace zorv {

// Builds the fields that lists filter and sort by: top-level scalars and arrays of texts, and the
// same one level down inside top-level objects ("options.blur"). Both forms of a value give the
// same index. One instance per thread; they may share the path table.
class RecordIndex {
 public:
  explicit RecordIndex(FieldPaths& paths) : paths_(paths) {}

  std::vector<IndexedField> fields(const Json& value);
  std::vector<IndexedField> fields(const simdjson::dom::element& value);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  void add(std::optional<std::string_view> parent, std::string_view name, FieldValue value);
  std::vector<IndexedField> take();

  FieldPaths& paths_;
  // Paths this thread has met, so that most lookups skip the shared table's lock.
  std::unordered_map<std::string, const std::string*, Hash, std::equal_to<>> known_;
  std::string path_;
  std::vector<IndexedField> building_;
};

}  // namespace zorv
