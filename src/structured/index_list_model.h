#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"

namespace zorv {

// The fields of an index list, in the order the settings object writes them.
inline constexpr std::array<std::string_view, 8> kIndexFields = {
    "check", "title", "description", "label", "date", "count", "link", "delete"};

enum class CheckFilter { none, ticked, unticked };
enum class IndexSortKey { title, check, date, count, label };
using IndexSettings = std::map<std::string, bool, std::less<>>;

// A view on one entry object (not a copy). Readers are tolerant: a missing or null text field
// reads as "", any other kind as its text form.
class IndexConfig {
 public:
  explicit IndexConfig(Json& entry);

  std::string id() const;
  std::string title() const;
  std::string description() const;
  std::string label() const;
  std::string date() const;
  std::string link() const;
  // Ticked only when "check" is the boolean true.
  bool check() const;
  // An integer count; missing, null or any other kind counts as 0.
  std::int64_t count() const;

  // The entry must be an object (the model only holds objects).
  void setValue(std::string_view key, Json value);
  Json toJson() const;

 private:
  Json& entry_;
};

// A new entry with a fresh identifier and every field empty.
Json newIndexEntry();

// Entry identifiers, unique within the process even when asked for twice in the same
// microsecond or under a clock that stands still.
std::string newIndexEntryId();

// The editor's model of an index list: element 0 of the stored array is the field-settings
// object, the rest are the entries in display order.
class IndexListModel {
 public:
  explicit IndexListModel(const std::vector<Json>& items = {});

  // Takes settings and entries from the stored form and keeps the filters. Elements after the
  // first that are not objects cannot be entries; they are left out and so dropped when the
  // list is written back with body().
  void read(const std::vector<Json>& items);

  const IndexSettings& settings() const;
  bool shown(std::string_view field) const;
  // Takes a copy; "title" is always shown.
  void setSettings(const IndexSettings& settings);

  CheckFilter checkFilter() const;
  void setCheckFilter(CheckFilter filter);
  // none → ticked → unticked → none
  void cycleCheckFilter();
  const std::string& searchText() const;
  void setSearchText(std::string text);
  void clearFilters();
  bool filterActive() const;

  // All data entries, in order.
  const std::vector<Json>& entries() const;
  // Indexes into entries() of those the filters let through, in order.
  std::vector<std::size_t> shownRows() const;
  // The stored form: the settings object with every field, then all entries.
  std::vector<Json> body() const;

  // Ignored when the index is out of range or the entry is not an object.
  void replaceEntry(std::size_t index, Json entry);
  void addTop();
  // Past the end appends.
  void insertAfter(std::size_t index);
  // Ignored when the index is out of range.
  void removeAt(std::size_t index);
  // `to` is a gap index (0..size), as list drops report it. Refused while a filter is active,
  // since the shown rows are not the stored order then.
  void move(std::size_t from, std::size_t to);
  void sort(IndexSortKey key, bool ascending);

  bool hasChecked() const;
  void removeChecked();
  void removeAll();

  // A compact JSON array of the shown entries; none when nothing is shown.
  std::optional<std::string> exportShown() const;
  // Entries whose "id" is missing or empty get a new one; non-objects are skipped.
  void appendImported(std::vector<Json> entries);
  // Writes a new id when it is missing or empty; true when it did.
  bool ensureId(std::size_t index);

 private:
  bool passes(const Json& entry, const std::string& lowerSearch) const;

  IndexSettings settings_;
  std::vector<Json> entries_;
  CheckFilter checkFilter_ = CheckFilter::none;
  std::string searchText_;
};

struct ImportResult {
  std::vector<Json> entries{};
  std::string errorKey{};
  std::string reason{};
  bool ok() const { return errorKey.empty(); }
};

// Parses pasted text: "doc.importEmpty" (empty after trim), "doc.importNotArray", or
// "doc.importError" with the translation key of its reason ("doc.importNotJson" for text that is
// no JSON, "doc.importNotObject" for an element that is no object). Never throws; on an error no
// entries are returned.
ImportResult parseImportJson(std::string_view text);

struct IndexFormWidths {
  int check = 32;
  int count = 70;
  int date = 94;
};

// Column widths of the entry form for the window width.
IndexFormWidths indexFormWidths(double windowWidth);

}  // namespace zorv
