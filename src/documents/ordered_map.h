#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zorv {

// A small map that keeps its keys in insertion order; records write their maps in this order.
// Unlike nlohmann::ordered_map it is assignable, so records holding one stay regular values.
template <typename Key, typename Value>
class OrderedMap {
 public:
  using value_type = std::pair<Key, Value>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& [key, value] : entries)
      set(key, value);
  }

  // Replaces the value of a present key where it stands; a new key goes to the end.
  void set(Key key, Value value) {
    auto it = findEntry(key);
    if (it != entries_.end()) {
      it->second = std::move(value);
    } else {
      entries_.emplace_back(std::move(key), std::move(value));
    }
  }
  bool erase(const Key& key) {
    auto it = findEntry(key);
    if (it == entries_.end())
      return false;
    entries_.erase(it);
    return true;
  }

  template <typename K>
  const_iterator find(const K& key) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&key](const value_type& entry) { return entry.first == key; });
  }
  template <typename K>
  bool contains(const K& key) const {
    return find(key) != end();
  }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Same entries in the same order.
  bool operator==(const OrderedMap&) const = default;

 private:
  typename std::vector<value_type>::iterator findEntry(const Key& key) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&key](const value_type& entry) { return entry.first == key; });
  }

  std::vector<value_type> entries_;
};

}  // namespace zorv
