#pragma once

// The inside of RichTextEditor, shared by its source files; nothing else includes it.

#include <gtkmm/cssprovider.h>
#include <gtkmm/textbuffer.h>
#include <gtkmm/textview.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/delta_document.h"
#include "ui/editor/delta_buffer.h"
#include "ui/editor/editor_decorations.h"
#include "ui/editor/editor_history.h"
#include "ui/editor/editor_tags.h"
#include "ui/editor/rich_text_editor.h"

namespace zorv {

class RichTextEditor::Impl {
 public:
  Impl(RichTextEditor& owner, Style style);
  ~Impl();

  // ---- content and style (rich_text_editor.cpp) ----
  void applyStyle();
  void load(const DeltaDocument& document, int cursor, int bound);
  const Json& currentDelta() const;
  void restore(const EditorSnapshot& snapshot);
  EditorSnapshot snapshot() const;
  void undo();
  void redo();

  // ---- edits ----
  // The buffer's signals record what a user action changed; when the outermost action ends,
  // the new text is given its formatting, lines are tidied, and the result is committed: one
  // undo step (or part of the current typing step) and one signalChanged.
  void onBeginUserAction();
  void onEndUserAction();
  void onInsert(const Gtk::TextIter& end, const Glib::ustring& text, int bytes);
  void onEraseBefore(const Gtk::TextIter& start, const Gtk::TextIter& end);
  void onEraseAfter(const Gtk::TextIter& start, const Gtk::TextIter& end);
  void onMarkSet(const Gtk::TextIter& location, const Glib::RefPtr<Gtk::TextMark>& mark);
  void linesChanged();
  void scheduleFinish();
  void finishEdit();
  void processEdits();
  void formatInsertion(Gtk::TextIter start, Gtk::TextIter end, bool typed);
  void capitaliseTyped();
  void ensureFinalNewline();
  void commit();

  // ---- keys and mouse ----
  bool onKeyPress(GdkEventKey* event);
  void onKeyRelease();
  void enter();
  bool backspaceAtLineStart();
  bool deleteAtLineEnd();
  bool indentListLines(int change);
  void insertPlainText(const Glib::ustring& text);

  // ---- clipboard (editor_clipboard.cpp) ----
  // Copies put the selection on the clipboard as Delta JSON (for this app's editors), HTML and
  // plain text; a paste takes the richest of them the clipboard offers.
  void copySelection(bool cut);
  void pasteClipboard();
  void pastePlainText();
  void pasteHtml(std::string_view html);
  void pasteDeltaJson(std::string_view json);
  // Replaces the selection with `ops` as one undo step; the cursor ends after them.
  void pasteOps(const std::vector<DeltaOp>& ops);
  void toggleCheckBox(const Gtk::TextIter& lineStart);

  // ---- formatting (editor_formatting.cpp) ----
  void toggleInline(std::string_view attribute);
  void setLink(const std::string& href);
  void clearFormatting();
  void toggleLine(std::string_view attribute, const Json& value);
  bool hasFormat(std::string_view attribute, const Json& value) const;
  // Whether every character of [from, to) but line feeds and embeds has the mark.
  bool markCovers(std::string_view mark, int from, int to) const;
  // Runs `change` as one user action (one undo step, one signalChanged).
  template <typename Change>
  void asUserAction(Change&& change) {
    buffer_->begin_user_action();
    ++internal_;
    change();
    --internal_;
    buffer_->end_user_action();
  }

  // ---- buffer helpers ----
  Gtk::TextIter iterAt(int offset) const { return buffer_->get_iter_at_offset(offset); }
  Gtk::TextIter lineStart(Gtk::TextIter iter) const;
  // The line feed that ends the line holding `iter` (the buffer's end when there is none).
  Gtk::TextIter lineFeed(Gtk::TextIter iter) const;
  Json lineAttributes(const Gtk::TextIter& lineFeed) const;
  void setLineAttributes(const Gtk::TextIter& lineFeed, const Json& attributes);
  // Gives the lines from the one holding `first` to the one holding `last` the line tag of the
  // last one's line feed: text typed or pasted into a line, line feeds included, takes its format.
  void tidyLines(const Gtk::TextIter& first, const Gtk::TextIter& last);
  void retagLine(const Gtk::TextIter& iter, const Glib::RefPtr<Gtk::TextTag>& lineTag);
  void retagLines(const Gtk::TextIter& first, const Gtk::TextIter& last,
                  const Glib::RefPtr<Gtk::TextTag>& lineTag);
  InlineAttributes inlineAttributesAt(const Gtk::TextIter& iter) const;
  // What text inserted at [start, end) takes from its neighbours: the inline attributes of the
  // character before it on its line (else of the one after it); a link only inside the link.
  Json inheritedAttributes(int start, int end) const;
  // Calls fn(start, end) for each longest run of characters of [start, end) other than line
  // feeds (unless included) and embeds (unless included).
  void forEachRange(int start, int end, bool lineFeeds, bool embeds,
                    const std::function<void(int, int)>& fn) const;
  void removeInlineTags(const Gtk::TextIter& start, const Gtk::TextIter& end);
  bool isEmbed(const Gtk::TextIter& iter) const;
  // The line feeds of the lines the selection touches (the cursor's line when none).
  std::vector<int> selectedLineFeeds() const;
  // Sets (or, with null, removes) an inline attribute on the characters of [start, end).
  void formatInline(int start, int end, std::string_view key, const Json& value,
                    bool includeEmbeds);
  void addEmbedWidget(const Glib::RefPtr<Gtk::TextChildAnchor>& anchor, const Json& embed);

  struct Insertion {
    Glib::RefPtr<Gtk::TextMark> start;
    Glib::RefPtr<Gtk::TextMark> end;
    bool typed = false;
  };
  // What the current user action did, for grouping undo steps.
  struct ActionSummary {
    int insertions = 0;
    int insertedChars = 0;
    bool typed = false;
    int typedAt = 0;
    bool lineFeedInserted = false;
    int deletions = 0;
    int deletedChars = 0;
    int deletedAt = 0;
  };

  RichTextEditor& owner_;
  Style style_;
  Gtk::TextView view_;
  Glib::RefPtr<Gtk::TextBuffer> buffer_;
  EditorTags tags_;
  EmbedAnchors anchors_;
  EditorDecorations decorations_;
  EditorHistory history_;
  Glib::RefPtr<Gtk::CssProvider> css_;
  sigc::signal<void(const Json&)> changed_;

  Json committed_;  // the Delta after the last load or committed edit
  mutable Json cache_;
  mutable bool cacheValid_ = false;

  int internal_ = 0;  // changes the editor makes itself are not user edits
  bool loading_ = false;
  bool inUserAction_ = false;
  int beforeCursor_ = 0;
  int beforeBound_ = 0;
  std::vector<Insertion> insertions_;
  std::vector<Glib::RefPtr<Gtk::TextMark>> deletions_;
  ActionSummary summary_;
  int erasing_ = 0;               // characters of the deletion under way
  bool keyTyped_ = false;         // a key that types a character is being handled
  Json pendingInline_ = nullptr;  // formats for the next typed text (toggled without selection)
  int pendingInlineAt_ = -1;
  int typedAt_ = -1;  // the offset of the character just typed, for capitals
  double textSize_ = 0;
  std::vector<sigc::connection> connections_;
  std::vector<gulong> clipboardHandlers_;
  sigc::connection idleFinish_;
  sigc::connection idleStyle_;
  sigc::connection windowSize_;
};

}  // namespace zorv
