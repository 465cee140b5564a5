/*
 * Holds an editable index list: the first item of a body gives the field settings, and the objects
 * after it are the entries. read loads that layout and body writes it back. Edits address entries
 * by their index in the full list, so a row of the filtered view has to be mapped through
 * shownRows first. The check filter and the search text narrow what shownRows and exportShown give
 * and block move, but leave the entries alone. Import takes two steps: parseImportJson checks the
 * text, then appendImported adds the result.
 */
#include "structured/index_list_model.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <utility>

#include "documents/delta_text.h"
#include "documents/json_text.h"
#include "documents/text_helpers.h"
#include "documents/unicode_text.h"
#include "documents/zorv_id.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "structured/index_entry_fields.h"

namespace zorv {
namespace {

std::int64_t countOf(const Json& entry) {
  const Json* count = indexEntryField(entry, "count");
  if (!count)
    return 0;
  // is_number_integer is true for unsigned values too, so they are taken first and capped at the
  // int64 maximum; a plain cast would turn 18446744073709551615 into -1.
  if (count->is_number_unsigned()) {
    const auto value = count->get<std::uint64_t>();
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(value, kMax));
  }
  // A fractional count, or a text such as "3", counts as 0.
  return count->is_number_integer() ? count->get<std::int64_t>() : 0;
}

std::string lowerTrimmed(const Json& entry, std::string_view key) {
  return toLowerUtf8(trimWhiteSpace(indexEntryText(entry, key)));
}

IndexSettings defaultSettings() {
  IndexSettings settings;
  for (const std::string_view field : kIndexFields)
    settings.emplace(field, false);
  settings["title"] = true;
  return settings;
}

bool hasId(const Json& entry) {
  return !indexEntryText(entry, "id").empty();
}

// Sorts by a key computed once per entry; descending reverses the comparison.
template <typename KeyFn>
void sortEntries(std::vector<Json>& entries, bool ascending, KeyFn keyOf) {
  using Key = decltype(keyOf(entries.front()));
  std::vector<std::pair<Key, Json>> keyed;
  keyed.reserve(entries.size());
  // std::move is only a cast here, so keyOf reads the full entry before emplace_back moves it,
  // whichever argument is evaluated first.
  for (Json& entry : entries)
    keyed.emplace_back(keyOf(entry), std::move(entry));
  std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
    // Swapping the operands keeps entries with equal keys in their present order in both
    // directions; negating a < b would break the strict ordering that stable_sort needs.
    return ascending ? a.first < b.first : b.first < a.first;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i)
    entries[i] = std::move(keyed[i].second);
}

}  // namespace

IndexConfig::IndexConfig(Json& entry) : entry_(entry) {}

std::string IndexConfig::id() const {
  return indexEntryText(entry_, "id");
}
std::string IndexConfig::title() const {
  return indexEntryText(entry_, "title");
}
std::string IndexConfig::description() const {
  return indexEntryText(entry_, "description");
}
std::string IndexConfig::label() const {
  return indexEntryText(entry_, "label");
}
std::string IndexConfig::date() const {
  return indexEntryText(entry_, "date");
}
std::string IndexConfig::link() const {
  return indexEntryText(entry_, "link");
}
bool IndexConfig::check() const {
  return isIndexEntryTicked(entry_);
}
std::int64_t IndexConfig::count() const {
  return countOf(entry_);
}

void IndexConfig::setValue(std::string_view key, Json value) {
  entry_[std::string(key)] = std::move(value);
}

Json IndexConfig::toJson() const {
  return entry_;
}

Json newIndexEntry() {
  return Json{{"id", newIndexEntryId()}, {"title", ""}, {"check", false},
              {"description", ""},       {"label", ""}, {"date", ""},
              {"count", nullptr},        {"link", ""}};
}

std::string newIndexEntryId() {
  static std::mutex mutex;
  static std::int64_t last = std::numeric_limits<std::int64_t>::min();
  // Read before the lock is taken, so two threads may arrive out of order; the check under the
  // lock settles that.
  std::int64_t micros = currentClock().nowMicros();
  {
    // The time part alone decides uniqueness, so a clock that stands still or steps back
    // still yields a later moment than the last one handed out.
    const std::lock_guard lock(mutex);
    // With 1000 handed out last, a reading of 1000 or 990 gives 1001.
    if (micros <= last)
      micros = last + 1;
    last = micros;
  }
  return ZorvId::customId(micros);
}

IndexListModel::IndexListModel(const std::vector<Json>& items) {
  read(items);
}

void IndexListModel::read(const std::vector<Json>& items) {
  settings_ = defaultSettings();
  entries_.clear();
  // An empty body leaves no entries and the default settings, with only the title shown.
  if (items.empty())
    return;
  const Json& stored = items.front();
  for (const std::string_view field : kIndexFields) {
    // Only known fields are taken over, and anything but a boolean true counts as hidden; other
    // members of the first item are absent from the next body.
    const Json* value = indexEntryField(stored, field);
    settings_[std::string(field)] = value && value->is_boolean() && value->get<bool>();
  }
  // The title cannot be hidden: read, setSettings and body each force it on.
  settings_["title"] = true;
  for (auto it = items.begin() + 1; it != items.end(); ++it) {
    if (it->is_object())
      entries_.push_back(*it);
  }
}

const IndexSettings& IndexListModel::settings() const {
  return settings_;
}

bool IndexListModel::shown(std::string_view field) const {
  const auto it = settings_.find(field);
  return it != settings_.end() && it->second;
}

void IndexListModel::setSettings(const IndexSettings& settings) {
  settings_ = settings;
  settings_["title"] = true;
}

CheckFilter IndexListModel::checkFilter() const {
  return checkFilter_;
}

void IndexListModel::setCheckFilter(CheckFilter filter) {
  checkFilter_ = filter;
}

void IndexListModel::cycleCheckFilter() {
  switch (checkFilter_) {
    case CheckFilter::none:
      checkFilter_ = CheckFilter::ticked;
      break;
    case CheckFilter::ticked:
      checkFilter_ = CheckFilter::unticked;
      break;
    case CheckFilter::unticked:
      checkFilter_ = CheckFilter::none;
      break;
  }
}

const std::string& IndexListModel::searchText() const {
  return searchText_;
}

void IndexListModel::setSearchText(std::string text) {
  searchText_ = std::move(text);
}

void IndexListModel::clearFilters() {
  checkFilter_ = CheckFilter::none;
  searchText_.clear();
}

bool IndexListModel::filterActive() const {
  return checkFilter_ != CheckFilter::none || !searchText_.empty();
}

const std::vector<Json>& IndexListModel::entries() const {
  return entries_;
}

bool IndexListModel::passes(const Json& entry, const std::string& lowerSearch) const {
  // With the unticked filter the right side is false, so a ticked entry fails here and an unticked
  // one goes on to the search.
  if (checkFilter_ != CheckFilter::none &&
      isIndexEntryTicked(entry) != (checkFilter_ == CheckFilter::ticked))
    return false;
  if (lowerSearch.empty())
    return true;
  const auto matches = [&](std::string_view field) {
    return toLowerUtf8(indexEntryText(entry, field)).find(lowerSearch) != std::string::npos;
  };
  if (matches("title"))
    return true;
  for (const std::string_view field : kIndexFields) {
    // Hidden fields do not match, so the same search can give other rows after the settings
    // change. The title has already been tried above.
    if (field == "title" || field == "check" || field == "delete" || !shown(field))
      continue;
    if (matches(field))
      return true;
  }
  return false;
}

std::vector<std::size_t> IndexListModel::shownRows() const {
  // Lowered once for all rows; passes expects its search text in lower case already.
  const std::string lowerSearch = toLowerUtf8(searchText_);
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (passes(entries_[i], lowerSearch))
      rows.push_back(i);
  }
  return rows;
}

std::vector<Json> IndexListModel::body() const {
  Json stored = Json::object();
  for (const std::string_view field : kIndexFields)
    stored[std::string(field)] = shown(field);
  stored["title"] = true;
  std::vector<Json> items;
  items.reserve(entries_.size() + 1);
  items.push_back(std::move(stored));
  items.insert(items.end(), entries_.begin(), entries_.end());
  return items;
}

void IndexListModel::replaceEntry(std::size_t index, Json entry) {
  // Keeps the rule that entries_ holds only objects, which ensureId relies on: setting a member by
  // name throws on an array, a text or a number.
  if (index < entries_.size() && entry.is_object())
    entries_[index] = std::move(entry);
}

void IndexListModel::addTop() {
  entries_.insert(entries_.begin(), newIndexEntry());
}

void IndexListModel::insertAfter(std::size_t index) {
  // An index past the end appends instead of failing.
  const std::size_t at = index < entries_.size() ? index + 1 : entries_.size();
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), newIndexEntry());
}

void IndexListModel::removeAt(std::size_t index) {
  if (index < entries_.size())
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void IndexListModel::move(std::size_t from, std::size_t to) {
  // Refused while a filter is active, when visible positions need not match indexes in entries_. A
  // `to` equal to the size means the end.
  if (filterActive() || from >= entries_.size() || to > entries_.size())
    return;
  // `to` names a gap in the list before the removal, and taking the entry out shifts later gaps
  // down by one. In A B C, moving 0 to 2 gives target 1 and so B A C, while 0 to 1 changes
  // nothing.
  const std::size_t target = to > from ? to - 1 : to;
  if (target == from)
    return;
  Json entry = std::move(entries_[from]);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(from));
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(target), std::move(entry));
}

void IndexListModel::sort(IndexSortKey key, bool ascending) {
  switch (key) {
    case IndexSortKey::title:
      sortEntries(entries_, ascending, [](const Json& e) { return lowerTrimmed(e, "title"); });
      break;
    case IndexSortKey::check:
      // false sorts before true, so ascending puts unticked entries first.
      sortEntries(entries_, ascending, [](const Json& e) { return isIndexEntryTicked(e); });
      break;
    case IndexSortKey::date:
      // Dates compare as plain text, which follows time only for fixed-width forms with the year
      // first. A missing date reads as empty and leads when ascending.
      sortEntries(entries_, ascending, [](const Json& e) { return indexEntryText(e, "date"); });
      break;
    case IndexSortKey::count:
      sortEntries(entries_, ascending, [](const Json& e) { return countOf(e); });
      break;
    case IndexSortKey::label:
      sortEntries(entries_, ascending, [](const Json& e) { return lowerTrimmed(e, "label"); });
      break;
  }
}

bool IndexListModel::hasChecked() const {
  return std::any_of(entries_.begin(), entries_.end(), isIndexEntryTicked);
}

void IndexListModel::removeChecked() {
  std::erase_if(entries_, isIndexEntryTicked);
}

void IndexListModel::removeAll() {
  entries_.clear();
}

std::optional<std::string> IndexListModel::exportShown() const {
  const std::vector<std::size_t> rows = shownRows();
  if (rows.empty())
    return std::nullopt;
  Json array = Json::array();
  for (const std::size_t row : rows)
    array.push_back(entries_[row]);
  // The replace handler writes U+FFFD for invalid UTF-8, where the default one would throw.
  return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void IndexListModel::appendImported(std::vector<Json> entries) {
  for (Json& entry : entries) {
    if (!entry.is_object())
      continue;
    if (!hasId(entry))
      entry["id"] = newIndexEntryId();
    entries_.push_back(std::move(entry));
  }
}

bool IndexListModel::ensureId(std::size_t index) {
  // True is returned only when an id was added, so the caller can tell whether the entry changed.
  if (index >= entries_.size() || hasId(entries_[index]))
    return false;
  entries_[index]["id"] = newIndexEntryId();
  return true;
}

ImportResult parseImportJson(std::string_view text) {
  const std::string_view trimmed = trimWhiteSpace(text);
  if (trimmed.empty())
    return {.errorKey = "doc.importEmpty"};
  Json parsed;
  try {
    parsed = parseJsonText(trimmed);
  } catch (const FormatError&) {
    // The parser's own text names library internals; the user learns what is wrong.
    return {.errorKey = "doc.importError", .reason = "doc.importNotJson"};
  }
  if (!parsed.is_array())
    return {.errorKey = "doc.importNotArray"};
  ImportResult result;
  for (Json& element : parsed) {
    // One element of another kind rejects the whole import: a fresh result is returned, and the
    // entries gathered so far are dropped.
    if (!element.is_object())
      return {.errorKey = "doc.importError", .reason = "doc.importNotObject"};
    result.entries.push_back(std::move(element));
  }
  return result;
}

IndexFormWidths indexFormWidths(double windowWidth) {
  // The limits are exclusive, so a width of exactly 400 falls in the second band, with check 38,
  // count 65 and date 90.
  if (windowWidth < 400)
    return {.check = 32, .count = 70, .date = 94};
  if (windowWidth < 480)
    return {.check = 38, .count = 65, .date = 90};
  if (windowWidth < 768)
    return {.check = 40, .count = 75, .date = 100};
  return {.check = 44, .count = 85, .date = 120};
}

}  // namespace zorv
