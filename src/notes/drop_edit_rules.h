#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "documents/drop_doc.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// What decides whether the drop edit screen edits or only shows the open drop.
struct DropEditMode {
  bool forceEdit = false;     // editing allowed although the drop or the app is read-only
  bool viewOnly = false;      // the user switched to the view
  bool appReadonly = false;   // the app's read-only setting
  bool dropReadonly = false;  // the drop's "readonly" option

  bool operator==(const DropEditMode&) const = default;
};

enum class ReadonlySwitchIcon { edit, view, forcedEdit };

// The app or the drop itself asks for read-only; only a long press gets past that.
bool isEditLocked(const DropEditMode& mode);
bool showsReadView(const DropEditMode& mode);
ReadonlySwitchIcon readonlySwitchIcon(const DropEditMode& mode);
// A tap switches between view and edit while nothing locks the drop.
DropEditMode afterSwitchTap(DropEditMode mode);
// A long press lets a locked drop be edited during this visit (and locks it again).
DropEditMode afterSwitchLongPress(DropEditMode mode);

enum class ToolbarPlacement { top, bottom, hidden };

ToolbarPlacement toolbarPlacement(bool hideEdPanel, bool bottomEdPanel);

// A drop the user left without anything in it: no title, no text or list entries, no tags,
// label, date, flow or reading list (whitespace counts as nothing). Options do not count.
bool isBlankDrop(const DropDoc& drop);

// What the copy action puts on the clipboard: the title, a blank line and the plain text.
std::string dropCopyText(const DropDoc& drop);

// The drops of a reading list whose title or label contains the query, case-insensitively;
// an empty query keeps them all.
std::vector<std::shared_ptr<const DropDoc>> filterHelperList(
    const std::vector<std::shared_ptr<const DropDoc>>& list, std::string_view query);

// `readIn` without any entry equal to `area`.
std::vector<std::string> readInWithout(const std::vector<std::string>& readIn,
                                       std::string_view area);

// Takes the stored drop out of the area's reading list. The record is written back as read, so
// "updatedAt" and keys this version does not know stay as they are. False when the drop is not
// stored or not in that reading list (nothing is written). Store failures throw.
Task<bool> removeDropFromReadIn(Store<DropDoc>& drops, std::string dropId, std::string area);

}  // namespace zorv
