/*
 * Holds the rules behind the choosers for areas, tags, flows and calendar days: what is listed
 * under a filter, what the next state of a toggle or cycle is, and which day a text or time means.
 * The functions keep no state and return new values, leaving their inputs unchanged. Text filters
 * share one plain substring test, and the calendar functions share one strict day format.
 */
#include "notes/choice_rules.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "documents/timestamp.h"
#include "documents/unicode_text.h"
#include "runtime/errors.h"

namespace zorv {

namespace {

// Compares bytes, so case matters. An empty part is found in every text, which makes an empty
// filter keep everything.
bool containsText(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool hasItem(const std::vector<std::string>& items, std::string_view item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Keeps the order of the given flows, not that of the selection. The selected ids matter only when
// onlySelected is set.
std::vector<std::shared_ptr<const FlowDoc>> keepFlows(
    const std::vector<std::shared_ptr<const FlowDoc>>& flows,
    const std::vector<std::string>& selected, std::string_view filterText, bool onlySelected) {
  std::vector<std::shared_ptr<const FlowDoc>> kept;
  for (const auto& flow : flows) {
    if (onlySelected && !hasItem(selected, flow->id))
      continue;
    if (containsText(flow->title, filterText))
      kept.push_back(flow);
  }
  return kept;
}

// True for an empty text as well, so callers must check the length themselves.
bool isDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only, and few enough for an int: "2024" builds up as 2, 20, 202, 2024.
int digitsValue(std::string_view text) {
  int value = 0;
  for (char c : text)
    value = value * 10 + (c - '0');
  return value;
}

}  // namespace

// Tests each code point on its own against the whole pattern: "[0-9]" turns "a1b2" into "12",
// while a pattern that needs two characters keeps nothing. An empty pattern keeps the text as it
// is, and one that does not compile throws FormatError.
std::string keepPatternCharacters(std::string_view text, std::string_view pattern) {
  if (pattern.empty())
    return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                     pattern.data(), static_cast<std::int32_t>(pattern.size()))),
                                 0, parseError, status));
  if (U_FAILURE(status))
    throw FormatError("Invalid character pattern: " + std::string(pattern));
  std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(status));
  std::string kept;
  forEachCodePoint(text, [&](UChar32 c) {
    // The matcher refers to its input, so the one-character text lives until the match is done.
    const icu::UnicodeString one(c);
    matcher->reset(one);
    UErrorCode matchStatus = U_ZERO_ERROR;
    // A character whose match ends in an error is dropped like one that does not match.
    if (matcher->matches(matchStatus) && U_SUCCESS(matchStatus))
      appendUtf8(kept, c);
  });
  return kept;
}

// Counts code points, not bytes or visible characters: a letter followed by a combining accent
// counts as two.
std::size_t countCharacters(std::string_view text) {
  std::size_t count = 0;
  forEachCodePoint(text, [&count](UChar32) { ++count; });
  return count;
}

// Without groupAreas there is no group limit, whereas an empty list in it lets nothing through.
// The current area is left out even when it matches the filter.
std::vector<std::string> listedAreas(const TextSet& known,
                                     const std::optional<std::vector<std::string>>& groupAreas,
                                     std::string_view filterText, std::string_view currentArea) {
  std::vector<std::string> listed;
  for (const std::string& area : known) {
    if (groupAreas && !hasItem(*groupAreas, area))
      continue;
    if (containsText(area, filterText) && area != currentArea)
      listed.push_back(area);
  }
  return listed;
}

// Steps through the active groups and then to no group: with A and B active the cycle is none, A,
// B, none. A current group that is no longer active starts again at the first.
std::optional<AreasGroup> nextAreasGroup(const std::vector<AreasGroup>& active,
                                         std::optional<AreasGroup> current) {
  if (active.empty())
    return std::nullopt;
  if (!current)
    return active.front();
  const auto it = std::find(active.begin(), active.end(), *current);
  if (it == active.end())
    return active.front();
  if (std::next(it) == active.end())
    return std::nullopt;
  return *std::next(it);
}

// An empty area name asks for the sum over all areas; an area without a count gives 0.
int areaCount(const OrderedMap<std::string, int>& counts, std::string_view area) {
  if (area.empty()) {
    int total = 0;
    for (const auto& [name, count] : counts)
      total += count;
    return total;
  }
  const auto it = counts.find(area);
  return it == counts.end() ? 0 : it->second;
}

TagGroups groupTags(const TextSet& areaTags, const TextSet& knownTags, const TextSet& selected,
                    std::string_view filterText) {
  TagGroups groups;
  for (const std::string& tag : areaTags) {
    if (containsText(tag, filterText))
      groups.areaTags.push_back(tag);
  }
  TextSet others;
  for (const std::string& tag : knownTags) {
    if (!areaTags.contains(tag))
      others.insert(tag);
  }
  // Selected tags are added even when they are not known, so a selection stays visible unless the
  // filter hides it. Tags of the area are skipped to keep the two groups apart.
  for (const std::string& tag : selected) {
    if (!areaTags.contains(tag))
      others.insert(tag);
  }
  for (const std::string& tag : others) {
    if (containsText(tag, filterText))
      groups.otherTags.push_back(tag);
  }
  return groups;
}

FlowFilter nextFlowFilter(FlowFilter filter) {
  switch (filter) {
    case FlowFilter::current:
      return FlowFilter::active;
    case FlowFilter::active:
      return FlowFilter::all;
    case FlowFilter::all:
      return FlowFilter::current;
  }
  // Reached only by a value outside the enumerators.
  return FlowFilter::current;
}

// Under current, otherFlows stays empty and the selection is ignored. Under active, both lists
// shrink to the selected ids. The text filter applies in every mode.
ListedFlows listedFlows(const FlowActiveListState& flows, const std::vector<std::string>& selected,
                        std::string_view filterText, FlowFilter filter) {
  const bool onlySelected = filter == FlowFilter::active;
  ListedFlows listed;
  listed.areaFlows = keepFlows(flows.areaFlows, selected, filterText, onlySelected);
  if (filter != FlowFilter::current)
    listed.otherFlows = keepFlows(flows.otherFlows, selected, filterText, onlySelected);
  return listed;
}

// A newly chosen flow goes to the front: toggling c in {a, b} gives {c, a, b}, and toggling a
// gives {b}.
std::vector<std::string> toggleFlowSelection(const std::vector<std::string>& selected,
                                             const std::string& flowId) {
  std::vector<std::string> next;
  if (hasItem(selected, flowId)) {
    std::copy_if(selected.begin(), selected.end(), std::back_inserter(next),
                 [&flowId](const std::string& id) { return id != flowId; });
    return next;
  }
  next.push_back(flowId);
  next.insert(next.end(), selected.begin(), selected.end());
  return next;
}

// Ids that were already present keep their key, and all new ones share newKey. Deselected ids
// vanish because the map is built afresh.
DropFlows flowsFromSelection(const std::vector<std::string>& selected, const DropFlows& previous,
                             const std::string& newKey) {
  DropFlows flows;
  for (const std::string& id : selected) {
    const auto it = previous.find(id);
    flows.set(id, it == previous.end() ? newKey : it->second);
  }
  return flows;
}

std::vector<std::string> toggleReadIn(const std::vector<std::string>& readIn,
                                      const std::string& area) {
  std::vector<std::string> next;
  std::copy_if(readIn.begin(), readIn.end(), std::back_inserter(next),
               [&area](const std::string& each) { return each != area; });
  // An unchanged size means the area was not in the list, so the toggle adds it, here at the end.
  if (next.size() == readIn.size())
    next.push_back(area);
  return next;
}

std::optional<CalendarDay> parseIsoDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-')
    return std::nullopt;
  const std::string_view year = text.substr(0, 4);
  const std::string_view month = text.substr(5, 2);
  const std::string_view day = text.substr(8, 2);
  // digitsValue does not check its input, so signs and letters must be refused before it runs.
  if (!isDigits(year) || !isDigits(month) || !isDigits(day))
    return std::nullopt;
  const CalendarDay parsed{std::chrono::year{digitsValue(year)},
                           std::chrono::month{static_cast<unsigned>(digitsValue(month))},
                           std::chrono::day{static_cast<unsigned>(digitsValue(day))}};
  // The shape alone admits impossible dates: "2024-02-30" gets this far and is refused here.
  if (!parsed.ok())
    return std::nullopt;
  return parsed;
}

// Zero padding gives the ten-character form that parseIsoDay reads, for years 0 to 9999: year 987
// is written as "0987".
std::string formatIsoDay(CalendarDay day) {
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return buffer.data();
}

CalendarDay localDay(std::int64_t micros) {
  // Division truncates toward zero, so times before 1970 with a fraction need one second less: -1
  // microsecond gives second -1, not 0.
  const std::int64_t seconds = micros / 1'000'000 - (micros % 1'000'000 < 0 ? 1 : 0);
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  return CalendarDay{std::chrono::year{local.tm_year + 1900},
                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

// Takes the day in UTC, whereas localDay uses the system's time zone, so the two can differ around
// midnight.
std::optional<std::string> timestampIsoDay(std::string_view timestampText) {
  const auto micros = parseTimestamp(timestampText);
  if (!micros)
    return std::nullopt;
  const std::chrono::sys_time<std::chrono::microseconds> moment{std::chrono::microseconds{*micros}};
  return formatIsoDay(CalendarDay{std::chrono::floor<std::chrono::days>(moment)});
}

CalendarDay clampCalendarDay(CalendarDay day, CalendarDay today) {
  if (std::chrono::sys_days{day} < std::chrono::sys_days{kFirstCalendarDay})
    return kFirstCalendarDay;
  if (std::chrono::sys_days{day} > std::chrono::sys_days{today})
    return today;
  return day;
}

// An unreadable or future day opens the calendar at today; one before the first calendar day is
// raised to that day.
CalendarDay initialCalendarDay(std::string_view current, CalendarDay today) {
  const auto stored = parseIsoDay(current);
  if (!stored || std::chrono::sys_days{*stored} > std::chrono::sys_days{today})
    return today;
  return clampCalendarDay(*stored, today);
}

int calendarWidth(double textSize) {
  constexpr int kMinWidth = 360;
  constexpr int kMaxWidth = 420;
  // Size 14 gives 308, raised to 360; 18 gives 396; 20 gives 440, lowered to 420.
  return std::clamp(static_cast<int>(22 * textSize), kMinWidth, kMaxWidth);
}

}  // namespace zorv
