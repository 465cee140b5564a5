#pragma once

#include <optional>
#include <string>
#include <vector>

#include "documents/areas_group.h"
#include "documents/json.h"
#include "documents/ordered_map.h"
#include "documents/text_set.h"

namespace zorv {

// Each group's set of area texts, in the order the groups were first given.
using AreasByGroup = OrderedMap<AreasGroup, TextSet>;

// The given order with repeats dropped (first appearance kept), then every missing group in the
// default order. None starts from the default order.
std::vector<AreasGroup> buildOrder(const std::optional<std::vector<AreasGroup>>& order = {});

// The user's sorting of areas into groups and the order in which the groups are shown.
// Immutable: every operation returns a new record.
class GroupedAreas {
 public:
  explicit GroupedAreas(AreasByGroup areas = {},
                        const std::optional<std::vector<AreasGroup>>& order = std::nullopt);

  // No areas, default order.
  static GroupedAreas empty() { return GroupedAreas(); }

  const AreasByGroup& areas() const { return areas_; }
  // All five groups, each once.
  const std::vector<AreasGroup>& order() const { return order_; }

  // The group's areas, or none when the group has no entry.
  std::optional<std::vector<std::string>> get(AreasGroup group) const;
  // The group's areas; empty when the group has no entry.
  std::vector<std::string> getBy(AreasGroup group) const;
  // The group's set becomes the list's members, in list order; the order is kept.
  GroupedAreas set(AreasGroup group, const std::vector<std::string>& list) const;
  GroupedAreas setOrder(const std::vector<AreasGroup>& order) const;
  // The groups with at least one area, in the order of `areas`.
  std::vector<AreasGroup> active() const;

  // {"areas": {group value: [area, ...]}, "order": [group value, ...]}
  Json toJson() const;
  // Wrong kinds throw TypeError; a text that is no group value throws FormatError. A missing
  // "order" gives the default order.
  static GroupedAreas fromJson(const Json& json);

  bool operator==(const GroupedAreas&) const = default;

 private:
  AreasByGroup areas_;
  std::vector<AreasGroup> order_;
};

}  // namespace zorv
