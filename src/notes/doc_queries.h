#pragma once

#include <optional>
#include <string>
#include <vector>

#include "documents/flow_doc.h"
#include "notes/doc_cache.h"
#include "notes/doc_filter.h"
#include "storage/finder.h"
#include "storage/record_view.h"

namespace zorv {

// The queries of the document lists, for the engine's finders.

// The drop list: area, then either the live drops with the date condition, tags, search and
// the chosen sort, or the trashed ones with tags and search, newest deletion first.
Finder getDropDbFilter(const DocFilter& filter);
// The same for flows, whose search looks at the title only. The optional cache only saves
// decoding; the finder must not outlive it.
Finder getFlowDbFilter(const DocFilter& filter, DocCache<FlowDoc>* cache = nullptr);

// `text` is already simplified: a drop matches when its simplified title or the simplified
// plain text of its body contains it.
Filter getDropSearchFilter(std::string text);
// `text` is already simplified: a flow matches when its simplified title contains it.
Filter getFlowSearchFilter(std::string text, DocCache<FlowDoc>* cache = nullptr);

// The reading list of an area: drops whose "readIn" list holds the area, trashed ones too, in
// identifier order.
Finder getReadInDocsFilter(std::string area);

// What a list query asks of a record, for evaluations that keep their own per-record values.
struct ListConditions {
  std::optional<std::string> area{};  // none: every area
  bool trash = false;                 // deleted documents instead of live ones
  std::optional<bool> occurred{};     // with (or without) a date; never in the trash
  std::vector<std::string> tags{};    // all of them
  std::string search{};               // simplified; "" adds no condition

  bool operator==(const ListConditions&) const = default;
};
ListConditions listConditions(const DocFilter& filter);
// Nulls come first ascending and last descending; equal records keep key order both ways.
SortOrder listSortOrder(const DocFilter& filter);

// The texts of the record's top-level list under `key`, or none when it holds no list. Lists
// that mix texts with other values are not indexed and are read from the record.
std::optional<std::vector<std::string>> textList(const RecordView& record, const std::string& key);
// Whether the list is present and holds every wanted text.
bool holdsAll(const std::optional<std::vector<std::string>>& list,
              const std::vector<std::string>& wanted);

}  // namespace zorv
