/*
 * Orders field values and builds record filters as closures. Values are ranked by kind first and
 * compared by content only within one kind. Filter::equals() uses that ordering as its equality
 * test, while allOf() and anyOf() nest other filters through matches().
 */
#include "storage/finder.h"

#include <utility>

namespace zorv {
namespace {

// A missing field shares rank 0 with the variant's first alternative, so the order of FieldValue's
// alternatives is also the sort order of the kinds.
int rank(const FieldValue* value) {
  if (value == nullptr)
    return 0;
  return static_cast<int>(value->index());
}

template <typename T>
int compareValues(const T& a, const T& b) {
  if (a < b)
    return -1;
  if (b < a)
    return 1;
  return 0;
}

}  // namespace

int compareFieldValues(const FieldValue* a, const FieldValue* b) {
  const int rankA = rank(a);
  const int rankB = rank(b);
  // Two values of rank 0 return here as equal, before a null pointer could be dereferenced below.
  if (rankA != rankB || rankA == 0)
    return compareValues(rankA, rankB);
  return std::visit(
      [b](const auto& left) -> int {
        using V = std::decay_t<decltype(left)>;
        if constexpr (std::is_same_v<V, std::nullptr_t>) {
          return 0;
        } else {
          // Equal ranks mean `b` holds the same alternative as `a`, so std::get cannot throw.
          return compareValues(left, std::get<V>(*b));
        }
      },
      *a);
}

Filter Filter::equals(std::string path, FieldValue value) {
  return Filter([path = std::move(path), value = std::move(value)](const RecordView& record) {
    return compareFieldValues(record.field(path), &value) == 0;
  });
}

Filter Filter::custom(std::function<bool(const Json&)> predicate) {
  return Filter([predicate = std::move(predicate)](const RecordView& record) {
    return predicate(record.json());
  });
}

Filter Filter::allOf(std::vector<Filter> filters) {
  return Filter([filters = std::move(filters)](const RecordView& record) {
    for (const Filter& filter : filters) {
      if (!filter.matches(record))
        return false;
    }
    // An empty list keeps every record; in anyOf() it keeps none.
    return true;
  });
}

Filter Filter::anyOf(std::vector<Filter> filters) {
  return Filter([filters = std::move(filters)](const RecordView& record) {
    for (const Filter& filter : filters) {
      if (filter.matches(record))
        return true;
    }
    return false;
  });
}

}  // namespace zorv
