#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/areas_group.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/ordered_map.h"
#include "documents/text_set.h"
#include "notes/flow_active_list_cubit.h"

namespace zorv {

// What the choice sheets decide without a screen: which rows they list, in which order, and what
// a tap turns the selection into.

// ---- Typed text

// The characters of `text` that each match the one-character ICU pattern on their own
// ("[\p{L}\p{N}_]"); an empty pattern keeps everything. Ill-formed bytes are judged as U+FFFD.
// Throws FormatError for a pattern ICU refuses.
std::string keepPatternCharacters(std::string_view text, std::string_view pattern);
// Code points, ill-formed bytes counting one each.
std::size_t countCharacters(std::string_view text);

// ---- Areas

// The rows below the current area: the known areas in their order that belong to the group
// (when one is chosen), contain the filter text and are not the current area.
std::vector<std::string> listedAreas(const TextSet& known,
                                     const std::optional<std::vector<std::string>>& groupAreas,
                                     std::string_view filterText, std::string_view currentArea);
// The group after `current` among the active ones: none → the first, the last → none.
std::optional<AreasGroup> nextAreasGroup(const std::vector<AreasGroup>& active,
                                         std::optional<AreasGroup> current);
// The count of the area; 0 when it has none. "" (every area) gives the total.
int areaCount(const OrderedMap<std::string, int>& counts, std::string_view area);

// ---- Tags

struct TagGroups {
  std::vector<std::string> areaTags{};
  std::vector<std::string> otherTags{};

  bool operator==(const TagGroups&) const = default;
};

// The area's tags; then the known tags that are not area tags followed by the selected ones
// that are in neither list. Both keep only tags containing the filter text (case respected).
TagGroups groupTags(const TextSet& areaTags, const TextSet& knownTags, const TextSet& selected,
                    std::string_view filterText);

// ---- Flows

// Which flows the set-flows choice lists: only the selected ones, those of the filter's area,
// or every flow.
enum class FlowFilter { active, current, all };

// current → active → all → current.
FlowFilter nextFlowFilter(FlowFilter filter);

struct ListedFlows {
  std::vector<std::shared_ptr<const FlowDoc>> areaFlows{};
  std::vector<std::shared_ptr<const FlowDoc>> otherFlows{};
};

// The flows of each part whose title contains the filter text (case respected): only selected
// ones in `active`, and no other areas' flows in `current`.
ListedFlows listedFlows(const FlowActiveListState& flows, const std::vector<std::string>& selected,
                        std::string_view filterText, FlowFilter filter);
// Without the flow when it is selected, otherwise the flow followed by the selection.
std::vector<std::string> toggleFlowSelection(const std::vector<std::string>& selected,
                                             const std::string& flowId);
// The drop's flows for a selection, in its order: a flow it was already in keeps its order key,
// a new one gets `newKey`.
DropFlows flowsFromSelection(const std::vector<std::string>& selected, const DropFlows& previous,
                             const std::string& newKey);

// ---- Reading list

// Without the area when the list holds it, otherwise the list with the area appended.
std::vector<std::string> toggleReadIn(const std::vector<std::string>& readIn,
                                      const std::string& area);

// ---- Dates

using CalendarDay = std::chrono::year_month_day;

// The earliest day a document date can take.
inline constexpr CalendarDay kFirstCalendarDay{std::chrono::year{1950}, std::chrono::January,
                                               std::chrono::day{1}};

// "yyyy-MM-dd" naming a real day; none otherwise.
std::optional<CalendarDay> parseIsoDay(std::string_view text);
std::string formatIsoDay(CalendarDay day);
// The local calendar day of a moment (microseconds since the epoch).
CalendarDay localDay(std::int64_t micros);
// The UTC day of a stored timestamp as "yyyy-MM-dd"; none when the text is no timestamp.
std::optional<std::string> timestampIsoDay(std::string_view timestampText);
// The day moved into kFirstCalendarDay .. today.
CalendarDay clampCalendarDay(CalendarDay day, CalendarDay today);
// The stored date when it reads and is not after today, else today; within the range.
CalendarDay initialCalendarDay(std::string_view current, CalendarDay today);
// 22 times the text size, kept between 360 and 420.
int calendarWidth(double textSize);

}  // namespace zorv
