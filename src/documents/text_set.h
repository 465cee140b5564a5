#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// A set of texts that keeps its insertion order (tags, areas).
class TextSet {
 public:
  using const_iterator = std::vector<std::string>::const_iterator;

  TextSet() = default;
  TextSet(std::initializer_list<std::string> items) {
    for (const auto& item : items)
      insert(item);
  }
  template <typename Range>
  static TextSet from(const Range& items) {
    TextSet set;
    for (const auto& item : items)
      set.insert(std::string(item));
    return set;
  }

  // Adds the text unless present; returns whether it was added.
  bool insert(std::string item) {
    if (contains(item))
      return false;
    items_.push_back(std::move(item));
    return true;
  }
  bool erase(std::string_view item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
      return false;
    items_.erase(it);
    return true;
  }
  bool contains(std::string_view item) const {
    return std::find(items_.begin(), items_.end(), item) != items_.end();
  }

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::vector<std::string>& items() const { return items_; }

  // Equal members in the same order; use isEqualTags for order-free comparison.
  bool operator==(const TextSet&) const = default;

 private:
  std::vector<std::string> items_;
};

}  // namespace zorv
