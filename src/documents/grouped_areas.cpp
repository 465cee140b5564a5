/*
 * Keeps sets of areas by group beside a display order for the groups. Every construction passes
 * its order through buildOrder, so repeats and gaps are mended whether the order comes from a
 * caller, from JSON or from another record. Changes copy the areas, alter the copy and construct a
 * new record.
 */
#include "documents/grouped_areas.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "documents/json_fields.h"
#include "runtime/errors.h"

namespace zorv {

namespace {

// A JSON array of texts, else TypeError naming `what`.
std::vector<std::string> textList(const Json& value, std::string_view what) {
  if (!value.is_array()) {
    throw TypeError(std::string(what) + " must be a list, not " + value.type_name());
  }
  std::vector<std::string> texts;
  texts.reserve(value.size());
  for (const auto& element : value) {
    if (!element.is_string()) {
      throw TypeError(std::string(what) + " must hold texts, not " + element.type_name());
    }
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

}  // namespace

// Both loops share one lambda that skips groups already present, so the given order must go first.
// With defaults a, b, c, d, e, the order c, a, c gives c, a, b, d, e.
std::vector<AreasGroup> buildOrder(const std::optional<std::vector<AreasGroup>>& order) {
  std::vector<AreasGroup> result;
  auto add = [&result](AreasGroup group) {
    if (std::find(result.begin(), result.end(), group) == result.end())
      result.push_back(group);
  };
  if (order)
    std::for_each(order->begin(), order->end(), add);
  std::for_each(kAreasGroups.begin(), kAreasGroups.end(), add);
  return result;
}

GroupedAreas::GroupedAreas(AreasByGroup areas, const std::optional<std::vector<AreasGroup>>& order)
    : areas_(std::move(areas)), order_(buildOrder(order)) {}

// None means the group has no entry, while an entry with an empty set gives an empty list. getBy
// turns both into an empty list.
std::optional<std::vector<std::string>> GroupedAreas::get(AreasGroup group) const {
  auto it = areas_.find(group);
  if (it == areas_.end())
    return std::nullopt;
  return it->second.items();
}

std::vector<std::string> GroupedAreas::getBy(AreasGroup group) const {
  return get(group).value_or(std::vector<std::string>());
}

// An empty list still leaves an entry for the group: get then returns an empty list and active()
// skips the group.
GroupedAreas GroupedAreas::set(AreasGroup group, const std::vector<std::string>& list) const {
  AreasByGroup areas = areas_;
  areas.set(group, TextSet::from(list));
  return GroupedAreas(std::move(areas), order_);
}

// A partial list is enough, as the constructor appends the missing groups; an empty list brings
// back the default order.
GroupedAreas GroupedAreas::setOrder(const std::vector<AreasGroup>& order) const {
  return GroupedAreas(areas_, order);
}

// Follows the entry order of areas_, not the display order in order_.
std::vector<AreasGroup> GroupedAreas::active() const {
  std::vector<AreasGroup> groups;
  for (const auto& [group, areas] : areas_) {
    if (!areas.empty())
      groups.push_back(group);
  }
  return groups;
}

Json GroupedAreas::toJson() const {
  Json areas = Json::object();
  for (const auto& [group, set] : areas_) {
    areas[std::string(areasGroupValue(group))] = set.items();
  }
  Json order = Json::array();
  for (AreasGroup group : order_)
    order.push_back(std::string(areasGroupValue(group)));
  return Json{{"areas", std::move(areas)}, {"order", std::move(order)}};
}

GroupedAreas GroupedAreas::fromJson(const Json& json) {
  requireObject(json, "Grouped areas");
  AreasByGroup areas;
  const Json& areasJson = member(json, "areas");
  if (!areasJson.is_null()) {
    // requireObject hands back a reference into `json`, so the entries walked here outlive the
    // loop.
    for (const auto& [value, list] : requireObject(areasJson, "\"areas\"").items()) {
      areas.set(areasGroupFromString(value), TextSet::from(textList(list, "An area group")));
    }
  }
  std::optional<std::vector<AreasGroup>> order;
  // Only a missing key leaves the order as none. A null "order" reaches textList and throws
  // TypeError, unlike "areas", where null counts as missing.
  if (json.contains("order")) {
    order.emplace();
    for (const auto& value : textList(member(json, "order"), "\"order\"")) {
      order->push_back(areasGroupFromString(value));
    }
  }
  return GroupedAreas(std::move(areas), order);
}

}  // namespace zorv
