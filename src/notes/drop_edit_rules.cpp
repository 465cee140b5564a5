/*
 * Holds the decisions of the drop edit screen as free functions without state. The mode functions
 * take a DropEditMode and return a view, an icon or the next mode, so the caller has to keep the
 * returned value. The rest judge or filter drops in memory, except removeDropFromReadIn, which
 * reads and rewrites a stored record.
 */
#include "notes/drop_edit_rules.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "documents/doc_enums.h"
#include "notes/doc_filter.h"
#include "structured/drop_text.h"

namespace zorv {

bool isEditLocked(const DropEditMode& mode) {
  return mode.appReadonly || mode.dropReadonly;
}

// forceEdit outranks all three reasons to show the view: with dropReadonly and forceEdit both set
// the result is false, and the editor shows.
bool showsReadView(const DropEditMode& mode) {
  return !mode.forceEdit && (mode.appReadonly || mode.viewOnly || mode.dropReadonly);
}

// The order of the tests matters: a forced edit is still locked, so testing the lock first would
// show the plain view icon.
ReadonlySwitchIcon readonlySwitchIcon(const DropEditMode& mode) {
  if (mode.forceEdit)
    return ReadonlySwitchIcon::forcedEdit;
  if (mode.viewOnly || isEditLocked(mode))
    return ReadonlySwitchIcon::view;
  return ReadonlySwitchIcon::edit;
}

DropEditMode afterSwitchTap(DropEditMode mode) {
  // On a locked drop a tap returns the mode unchanged.
  if (!isEditLocked(mode))
    mode.viewOnly = !mode.viewOnly;
  return mode;
}

DropEditMode afterSwitchLongPress(DropEditMode mode) {
  if (isEditLocked(mode))
    mode.forceEdit = !mode.forceEdit;
  return mode;
}

ToolbarPlacement toolbarPlacement(bool hideEdPanel, bool bottomEdPanel) {
  if (hideEdPanel)
    return ToolbarPlacement::hidden;
  return bottomEdPanel ? ToolbarPlacement::bottom : ToolbarPlacement::top;
}

namespace {

// Empty text is blank too, as all_of holds for an empty range. Other space characters, such as a
// non-breaking space, count as content.
bool isBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
}

bool isBlankBody(const DropDoc& drop) {
  if (drop.type == DropType::list)
    return drop.body.size() <= 1;  // the field settings alone
  // An operation whose insert is "\n" is blank, one whose insert is an object is not, and one
  // without an insert adds nothing.
  return std::all_of(drop.body.begin(), drop.body.end(), [](const Json& op) {
    const auto insert = op.find("insert");
    // An embed (an image, a rule) is content.
    return insert == op.end() || (insert->is_string() && isBlankText(insert->get<std::string>()));
  });
}

}  // namespace

bool isBlankDrop(const DropDoc& drop) {
  return isBlankText(drop.title) && isBlankBody(drop) && drop.tags.empty() &&
         isBlankText(drop.label.value_or("")) && !drop.occurredOn && drop.flows.empty() &&
         drop.readIn.empty();
}

std::string dropCopyText(const DropDoc& drop) {
  return drop.title + "\n\n" + dropToText(drop);
}

std::vector<std::shared_ptr<const DropDoc>> filterHelperList(
    const std::vector<std::shared_ptr<const DropDoc>>& list, std::string_view query) {
  // Both sides are lowered before comparing. An empty needle is found at position 0 of every
  // title, which keeps the whole list.
  const std::string needle = lowerCaseText(query);
  std::vector<std::shared_ptr<const DropDoc>> kept;
  for (const auto& drop : list) {
    const bool matches =
        lowerCaseText(drop->title).find(needle) != std::string::npos ||
        (drop->label && lowerCaseText(*drop->label).find(needle) != std::string::npos);
    if (matches)
      kept.push_back(drop);
  }
  return kept;
}

std::vector<std::string> readInWithout(const std::vector<std::string>& readIn,
                                       std::string_view area) {
  std::vector<std::string> kept;
  std::copy_if(readIn.begin(), readIn.end(), std::back_inserter(kept),
               [area](const std::string& entry) { return entry != area; });
  return kept;
}

// The id and area are taken by value because the coroutine uses them after it may have suspended;
// `drops` is a reference and must outlive the task.
Task<bool> removeDropFromReadIn(Store<DropDoc>& drops, std::string dropId, std::string area) {
  auto read = drops.getJson(dropId);
  std::optional<Json> stored = co_await std::move(read);
  if (!stored || !stored->is_object())
    co_return false;
  // This iterator points into `stored`, so assigning through it changes the very record that is
  // written.
  const auto readIn = stored->find("readIn");
  if (readIn == stored->end() || !readIn->is_array())
    co_return false;
  Json kept = Json::array();
  for (const Json& entry : *readIn) {
    // Entries that are not texts stay, and duplicates of the area all go: ["a", 1, "a"] without
    // "a" becomes [1].
    if (!(entry.is_string() && entry.get<std::string>() == area))
      kept.push_back(entry);
  }
  if (kept.size() == readIn->size())
    co_return false;
  *readIn = std::move(kept);
  auto write = drops.putJson(dropId, std::move(*stored));
  co_await std::move(write);
  co_return true;
}

}  // namespace zorv
