/*
 * Keeps undo and redo as two stacks of whole snapshots. `record` clears redo and stores the state
 * before an edit only when `continuesGroup` finds that it starts a new step, so undoing lands
 * before the whole group. `undo` and `redo` move one snapshot across and take the current state in
 * exchange, so both stacks together stay within `kMaxSteps`.
 */
#include "ui/editor/editor_history.h"

#include <utility>

namespace zorv {

bool EditorHistory::continuesGroup(const EditorStep& step) const {
  if (!last_ || last_->kind != step.kind || undo_.empty())
    return false;
  switch (step.kind) {
    case EditorStep::Kind::typing:
      return step.position == groupEnd_;
    // With `groupEnd_` at 5, Backspace arrives as position 4 and Delete as position 5; both join,
    // while 3 and 6 start a new step.
    case EditorStep::Kind::deleting:
      // Backspace removes the character before the last one removed, Delete the one after.
      return step.length == 1 && step.position + step.length >= groupEnd_ &&
             step.position <= groupEnd_;
    case EditorStep::Kind::other:
      break;
  }
  return false;
}

void EditorHistory::record(const EditorStep& step, const std::function<EditorSnapshot()>& before) {
  redo_.clear();
  if (!continuesGroup(step)) {
    undo_.push_back(before());
    if (undo_.size() > kMaxSteps)
      undo_.pop_front();
  }
  if (step.kind == EditorStep::Kind::other) {
    last_.reset();
    return;
  }
  last_ = step;
  groupEnd_ = step.kind == EditorStep::Kind::typing ? step.position + 1 : step.position;
}

std::optional<EditorSnapshot> EditorHistory::undo(EditorSnapshot current) {
  if (undo_.empty())
    return std::nullopt;
  EditorSnapshot previous = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(std::move(current));
  // Without this, typing on at the old `groupEnd_` would join a group whose snapshot has just been
  // taken off the stack.
  last_.reset();
  return previous;
}

std::optional<EditorSnapshot> EditorHistory::redo(EditorSnapshot current) {
  if (redo_.empty())
    return std::nullopt;
  EditorSnapshot next = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(std::move(current));
  last_.reset();
  return next;
}

void EditorHistory::clear() {
  undo_.clear();
  redo_.clear();
  last_.reset();
}

}  // namespace zorv
