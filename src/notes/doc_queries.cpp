/*
 * Turns a DocFilter into the Finder that selects and orders drops or flows. listConditions decides
 * which conditions apply, listFinder makes a record filter of each and joins them, and
 * listSortOrder supplies the order. The drop and flow versions differ only in how they search
 * text. A separate finder picks the documents whose reading list holds an area.
 */
#include "notes/doc_queries.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "documents/delta_text.h"
#include "documents/drop_doc.h"
#include "documents/text_helpers.h"

namespace zorv {
namespace {

bool isNullField(const FieldValue* value) {
  return value == nullptr || std::holds_alternative<std::nullptr_t>(*value);
}

// Null covers both a field without a value and a stored null. isNull true keeps such records and
// false keeps the others, so the trash asks for deletedAt with false.
Filter fieldIsNull(std::string path, bool isNull) {
  return Filter([path = std::move(path), isNull](const RecordView& record) {
    return isNullField(record.field(path)) == isNull;
  });
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The conditions joined in the order of the list rules.
Finder listFinder(const DocFilter& filter, const std::function<Filter(std::string)>& search) {
  ListConditions conditions = listConditions(filter);
  std::vector<Filter> filters;
  if (conditions.area)
    filters.push_back(Filter::equals("area", std::move(*conditions.area)));
  filters.push_back(fieldIsNull("deletedAt", !conditions.trash));
  if (conditions.occurred)
    filters.push_back(fieldIsNull("occurredOn", !*conditions.occurred));
  if (!conditions.tags.empty()) {
    filters.push_back(Filter([tags = std::move(conditions.tags)](const RecordView& record) {
      return holdsAll(textList(record, "tags"), tags);
    }));
  }
  if (!conditions.search.empty())
    filters.push_back(search(std::move(conditions.search)));
  return Finder{.filter = Filter::allOf(std::move(filters)), .sortOrders = {listSortOrder(filter)}};
}

}  // namespace

ListConditions listConditions(const DocFilter& filter) {
  ListConditions conditions;
  if (!filter.area.empty())
    conditions.area = filter.area;
  conditions.trash = filter.isTrash;
  if (!filter.isTrash)
    conditions.occurred = filter.isOccurred;
  conditions.tags = filter.tags.items();
  // The search filters compare against simplified document text, so the typed text has to be
  // simplified too.
  conditions.search = simplifyString(filter.searchText);
  return conditions;
}

SortOrder listSortOrder(const DocFilter& filter) {
  // The engine's sort already puts nulls and equal records where the lists want them.
  if (filter.isTrash)
    return {.path = "deletedAt", .ascending = false};  // the user's sort does not apply
  return {.path = std::string(sortFieldName(filter.sortField)), .ascending = filter.sortAsc};
}

std::optional<std::vector<std::string>> textList(const RecordView& record, const std::string& key) {
  if (const FieldValue* value = record.field(key)) {
    if (const auto* texts = std::get_if<std::vector<std::string>>(value))
      return *texts;
    return std::nullopt;
  }
  // Searches the raw text first, so a record without the key is not parsed. This relies on the
  // text having no space between key and bracket. A hit may come from a nested object, so the
  // parsed top level is checked again.
  if (record.text().find("\"" + key + "\":[") == std::string::npos)
    return std::nullopt;
  const Json json = record.json();
  const auto it = json.find(key);
  if (it == json.end() || !it->is_array())
    return std::nullopt;
  std::vector<std::string> texts;
  for (const Json& item : *it) {
    if (item.is_string())
      texts.push_back(item.get<std::string>());
  }
  return texts;
}

// A missing list fails even when nothing is wanted. Texts must match exactly but in any order: a
// list of b, c, a holds the wanted a and b, while a list of only a does not.
bool holdsAll(const std::optional<std::vector<std::string>>& list,
              const std::vector<std::string>& wanted) {
  return list && std::all_of(wanted.begin(), wanted.end(), [&](const std::string& text) {
           return std::find(list->begin(), list->end(), text) != list->end();
         });
}

Filter getDropSearchFilter(std::string text) {
  return Filter([text = std::move(text)](const RecordView& record) {
    const DropDoc drop = DropDoc::fromJson(record.json());
    // `text` must already be simplified. The body is converted only when the title does not match.
    return contains(simplifyString(drop.title), text) ||
           contains(deltaToSimplifiedText(drop.body), text);
  });
}

// With a cache, an unchanged record is not decoded again, and DocCache::find on the same cache
// reuses the document. The cache must outlive the returned filter.
Filter getFlowSearchFilter(std::string text, DocCache<FlowDoc>* cache) {
  return Filter([text = std::move(text), cache](const RecordView& record) {
    if (cache != nullptr)
      return contains(simplifyString(cache->get(record)->title), text);
    return contains(simplifyString(FlowDoc::fromJson(record.json()).title), text);
  });
}

Finder getDropDbFilter(const DocFilter& filter) {
  return listFinder(filter, [](std::string text) { return getDropSearchFilter(std::move(text)); });
}

Finder getFlowDbFilter(const DocFilter& filter, DocCache<FlowDoc>* cache) {
  return listFinder(
      filter, [cache](std::string text) { return getFlowSearchFilter(std::move(text), cache); });
}

// Sets no deletedAt condition, so documents in the trash can match too. The area is compared as
// given, without lower-casing.
Finder getReadInDocsFilter(std::string area) {
  return Finder{.filter = Filter(
                    [area = std::vector<std::string>{std::move(area)}](const RecordView& record) {
                      return holdsAll(textList(record, "readIn"), area);
                    })};
}

}  // namespace zorv
