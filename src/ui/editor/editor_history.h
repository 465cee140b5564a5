#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace zorv {

// A state of the editor: its Delta (compact JSON text) and selection (character offsets).
struct EditorSnapshot {
  std::string delta;
  int cursor = 0;
  int bound = 0;
};

// What an edit was, for grouping edits into undo steps.
struct EditorStep {
  enum class Kind { typing, deleting, other };
  Kind kind = Kind::other;
  int position = 0;  // typing: offset of the typed character; deleting: where the text was
  int length = 0;    // deleting: characters removed
};

// Undo and redo stacks of editor states. Consecutive typed characters that follow one another
// are one step, as are consecutive single-character deletions (Backspace or Delete held); any
// other edit, a line feed included, is a step of its own.
class EditorHistory {
 public:
  static constexpr std::size_t kMaxSteps = 200;

  // An edit turned the state `before` gives into the current state; `before` is asked only when
  // the edit starts a new step.
  void record(const EditorStep& step, const std::function<EditorSnapshot()>& before);
  // The state to show instead of `current`, or none.
  std::optional<EditorSnapshot> undo(EditorSnapshot current);
  std::optional<EditorSnapshot> redo(EditorSnapshot current);
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  void clear();
  // The next edit starts a step of its own.
  void breakGroup() { last_ = {}; }

 private:
  bool continuesGroup(const EditorStep& step) const;

  std::deque<EditorSnapshot> undo_;
  std::deque<EditorSnapshot> redo_;
  std::optional<EditorStep> last_;  // the last recorded edit, while it can still be grouped
  int groupEnd_ = 0;                // where the next edit of the group would be
};

}  // namespace zorv
