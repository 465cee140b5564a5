#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/json.h"
#include "storage/record_view.h"

namespace zorv {

// Which records a query keeps.
class Filter {
 public:
  using Predicate = std::function<bool(const RecordView&)>;

  explicit Filter(Predicate predicate) : predicate_(std::move(predicate)) {}

  // The indexed field equals the value (a missing field equals null).
  static Filter equals(std::string path, FieldValue value);
  // A predicate over the whole record map; parses each record, so lists prefer indexed fields.
  static Filter custom(std::function<bool(const Json&)> predicate);
  static Filter allOf(std::vector<Filter> filters);
  static Filter anyOf(std::vector<Filter> filters);

  bool matches(const RecordView& record) const { return predicate_(record); }

 private:
  Predicate predicate_;
};

// Nulls and missing values come first in ascending order unless `nullsLast`.
struct SortOrder {
  std::string path{};
  bool ascending = true;
  bool nullsLast = false;
};

struct Finder {
  std::optional<Filter> filter{};
  std::vector<SortOrder> sortOrders{};
  std::size_t offset = 0;
  std::optional<std::size_t> limit{};
};

// Orders two field values: null < booleans < numbers < texts < text lists; within a kind by
// value (texts by their UTF-8 bytes).
int compareFieldValues(const FieldValue* a, const FieldValue* b);

}  // namespace zorv
