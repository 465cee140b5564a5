/*
 * Runs a rich-text editor on a Gtk::TextView whose formats are text tags. Buffer signals record
 * each insertion and deletion as marks during a user action; when it ends, finishEdit() formats
 * the new text, tidies the lines and commits. commit() reads the buffer back as a delta, compares
 * it with committed_, adds a history step and emits the change signal. Undo, redo and setDelta()
 * go the other way, through load(), which rewrites the buffer. While loading_ is set or internal_
 * is above zero, the handlers do not record changes, so the editor's own edits are not taken for
 * the user's.
 */
#include "ui/editor/rich_text_editor.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/translations.h"
#include "ui/editor/link_dialog.h"
#include "ui/editor/rich_text_editor_impl.h"
#include "ui/frame/ui_context.h"

namespace zorv {

namespace {

bool endsSentence(gunichar c) {
  return c == '.' || c == '!' || c == '?';
}

// "A,B,serif" as CSS: names quoted, generic families not.
std::string cssFamilies(const std::string& families) {
  std::string css;
  std::stringstream list(families);
  std::string family;
  while (std::getline(list, family, ',')) {
    if (!css.empty())
      css += ", ";
    // The comparison is exact, so the list must have no spaces around its commas: " serif" would
    // be quoted as a font name.
    const bool generic = family == "serif" || family == "sans-serif" || family == "monospace";
    css += generic ? family : "\"" + family + "\"";
  }
  return css;
}

// Rounds to two decimals, so 17.256 gives "17.26". The classic locale keeps the decimal point,
// since CSS does not accept the decimal comma of some locales.
std::string cssNumber(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::round(value * 100) / 100;
  return text.str();
}

// The limit counts bytes, without the added ellipsis. If the cut falls inside a UTF-8 character,
// it moves back to that character's first byte: with a limit of 200 and a two-byte character at
// 199 and 200, the first 199 bytes stay.
std::string ellipsized(std::string text, std::size_t limit) {
  if (text.size() <= limit)
    return text;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return text.substr(0, cut) + "…";
}

}  // namespace

// ---- construction and style ----

RichTextEditor::Impl::Impl(RichTextEditor& owner, Style style)
    : owner_(owner),
      style_(style),
      buffer_(Gtk::TextBuffer::create()),
      tags_(buffer_->get_tag_table()),
      decorations_(view_, tags_),
      css_(Gtk::CssProvider::create()) {
  view_.set_buffer(buffer_);
  view_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  const int padding = EditorLook{}.padding();
  view_.set_left_margin(padding);
  view_.set_right_margin(padding);
  view_.set_top_margin(padding);
  // The space under the text is a border window, not the view's bottom margin: with a bottom
  // margin GTK 3 lays out every line of the buffer in the first draw, before the lines have
  // been measured (most of a second for a 1 MB drop).
  view_.set_border_window_size(Gtk::TEXT_WINDOW_BOTTOM, padding);
  view_.set_accepts_tab(true);
  view_.property_input_hints() = Gtk::INPUT_HINT_UPPERCASE_SENTENCES;
  view_.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  view_.get_style_context()->add_class("rich-text-editor");
  view_.get_accessible()->set_name(tr("drop.editor.label"));
  // Only plain text is dropped in; the buffer's own rich format would bring tags along.
  auto targets = Gtk::TargetList::create(std::vector<Gtk::TargetEntry>{});
  targets->add_text_targets(0);
  view_.drag_dest_set_target_list(targets);
  decorations_.setPlaceholder(tr("drop.editor.placeholder"));
  decorations_.onCheckBoxClicked([this](const Gtk::TextIter& line) { toggleCheckBox(line); });

  // Tag changes alter the delta without inserting or erasing text, so they must drop the cached
  // one too.
  auto invalidate = [this](auto&&...) { cacheValid_ = false; };
  // The last argument chooses whether a handler runs after the default one. onInsert needs the
  // text already in the buffer, onEraseBefore needs it still there, and the key handlers must come
  // before the view's own so that they can take a key from it.
  connections_ = {
      buffer_->signal_begin_user_action().connect([this] { onBeginUserAction(); }),
      buffer_->signal_end_user_action().connect([this] { onEndUserAction(); }),
      buffer_->signal_insert().connect(sigc::mem_fun(*this, &Impl::onInsert), true),
      buffer_->signal_erase().connect(sigc::mem_fun(*this, &Impl::onEraseBefore), false),
      buffer_->signal_erase().connect(sigc::mem_fun(*this, &Impl::onEraseAfter), true),
      buffer_->signal_mark_set().connect(sigc::mem_fun(*this, &Impl::onMarkSet), true),
      buffer_->signal_apply_tag().connect(invalidate, true),
      buffer_->signal_remove_tag().connect(invalidate, true),
      view_.signal_key_press_event().connect(sigc::mem_fun(*this, &Impl::onKeyPress), false),
      view_.signal_key_release_event().connect(
          [this](GdkEventKey*) {
            onKeyRelease();
            return false;
          },
          false),
  };
  // The text view's own clipboard would carry the buffer's tags, which mean nothing elsewhere.
  clipboardHandlers_ = {
      g_signal_connect(view_.gobj(), "paste-clipboard",
                       G_CALLBACK(+[](GtkTextView* view, gpointer self) {
                         // The signal's default handler runs last, so stopping the emission here
                         // keeps GTK's own paste from following this one. Copy and cut work the
                         // same way.
                         g_signal_stop_emission_by_name(view, "paste-clipboard");
                         static_cast<Impl*>(self)->pasteClipboard();
                       }),
                       this),
      g_signal_connect(view_.gobj(), "copy-clipboard",
                       G_CALLBACK(+[](GtkTextView* view, gpointer self) {
                         g_signal_stop_emission_by_name(view, "copy-clipboard");
                         static_cast<Impl*>(self)->copySelection(false);
                       }),
                       this),
      g_signal_connect(view_.gobj(), "cut-clipboard",
                       G_CALLBACK(+[](GtkTextView* view, gpointer self) {
                         g_signal_stop_emission_by_name(view, "cut-clipboard");
                         static_cast<Impl*>(self)->copySelection(true);
                       }),
                       this),
  };

  owner_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  owner_.add(view_);
  view_.show();
  if (Gtk::Window* window = uiContext().window) {
    // The base text size follows the window width.
    windowSize_ = window->signal_size_allocate().connect([this](Gtk::Allocation&) {
      // The restyle waits for an idle callback because it changes sizes while GTK is still
      // allocating them. The connected() test keeps a run of resize events down to one pending
      // callback.
      if (useCommonTextSizes().size != textSize_ && !idleStyle_.connected())
        idleStyle_ = Glib::signal_idle().connect([this] {
          applyStyle();
          return false;
        });
    });
  }
  applyStyle();
  load(DeltaDocument(), 0, 0);
}

// The handlers and idle callbacks hold a bare pointer to this object, and the window and the main
// loop can outlive it, so everything is disconnected here.
RichTextEditor::Impl::~Impl() {
  for (auto& connection : connections_)
    connection.disconnect();
  for (const gulong handler : clipboardHandlers_)
    g_signal_handler_disconnect(view_.gobj(), handler);
  idleFinish_.disconnect();
  idleStyle_.disconnect();
  windowSize_.disconnect();
}

// Derives the tags, the CSS and the line spacing from one EditorLook, so they stay in step. It
// also stores the size that the window handler compares with, which is what stops that handler
// from asking for another restyle.
void RichTextEditor::Impl::applyStyle() {
  textSize_ = useCommonTextSizes().size;
  const EditorLook look{.fontSize = textSize_ * style_.fontScale,
                        .lineHeight = style_.lineHeight,
                        .isSerif = style_.isSerif,
                        .isDark = style_.isDark};
  tags_.setLook(look);
  const std::string css = "textview, textview text { font-family: " + cssFamilies(look.family()) +
                          "; font-size: " + cssNumber(look.fontSize) + "px; font-weight: 400; }";
  try {
    css_->load_from_data(css);
  } catch (const Glib::Error& error) {
    // A stylesheet that fails to load is only logged; the spacing and decorations below are still
    // updated.
    g_warning("editor: the text style does not load: %s", error.what().c_str());
  }
  // The odd pixel goes below the line: a leading of 7 gives 3 above and 4 below, which together
  // match the 7 between the wrapped rows of one paragraph.
  const int leading = look.leading(look.fontSize);
  view_.set_pixels_above_lines(leading / 2);
  view_.set_pixels_below_lines(leading - leading / 2);
  view_.set_pixels_inside_wrap(leading);
  decorations_.restyle();
  view_.queue_draw();
}

// Puts an icon in place of the embed and its source in the tooltip, cut to 200 bytes. An "image"
// value that is not a string falls back to the JSON of the whole embed.
void RichTextEditor::Impl::addEmbedWidget(const Glib::RefPtr<Gtk::TextChildAnchor>& anchor,
                                          const Json& embed) {
  const auto image = embed.find("image");
  const bool isImage = image != embed.end();
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(isImage ? "image-x-generic-symbolic" : "insert-object-symbolic",
                           Gtk::ICON_SIZE_BUTTON);
  icon->set_pixel_size(static_cast<int>(std::lround(tags_.look().fontSize)));
  const std::string name = tr(isImage ? "drop.editor.image" : "drop.editor.embed");
  const std::string detail =
      isImage && image->is_string() ? image->get<std::string>() : embed.dump();
  icon->set_tooltip_text(name + ": " + ellipsized(detail, 200));
  icon->get_accessible()->set_name(name);
  view_.add_child_at_anchor(*icon, anchor);
  icon->show();
}

// ---- content ----

void RichTextEditor::Impl::load(const DeltaDocument& document, int cursor, int bound) {
  // Replaces the whole text with recording off. Marks left from an unfinished edit are deleted
  // first, because they would otherwise be processed against the new text.
  loading_ = true;
  idleFinish_.disconnect();
  for (const Insertion& insertion : insertions_) {
    buffer_->delete_mark(insertion.start);
    buffer_->delete_mark(insertion.end);
  }
  for (const auto& mark : deletions_)
    buffer_->delete_mark(mark);
  insertions_.clear();
  deletions_.clear();
  writeDeltaToBuffer(
      *buffer_.get(), tags_, document, anchors_,
      [this](const auto& anchor, const Json& embed) { addEmbedWidget(anchor, embed); });
  // The last character is the closing line feed, and the cursor may stand before it but not after
  // it. "abc" with its feed has 4 characters, so offsets are held to 0..3; an empty buffer gives 0
  // instead of -1.
  const int last = std::max(0, buffer_->get_char_count() - 1);
  buffer_->select_range(iterAt(std::clamp(cursor, 0, last)), iterAt(std::clamp(bound, 0, last)));
  pendingInline_ = nullptr;
  pendingInlineAt_ = -1;
  typedAt_ = -1;
  summary_ = {};
  loading_ = false;
  linesChanged();
  committed_ = document.toJson();
  // delta() reads the buffer: what the editor shows is what it reports.
  cacheValid_ = false;
}

void RichTextEditor::Impl::linesChanged() {
  // List numbers and markers of other lines may change: count again and draw everything.
  decorations_.invalidate();
  view_.queue_draw();
}

// Rebuilds the delta only after a change, as reading the whole buffer is costly for long texts.
// The reference points at the cache, so its content changes with a later rebuild.
const Json& RichTextEditor::Impl::currentDelta() const {
  if (!cacheValid_) {
    cache_ = readDeltaFromBuffer(*buffer_.get(), tags_, anchors_).toJson();
    cacheValid_ = true;
  }
  return cache_;
}

// Pairs the last committed delta with the present cursor and selection. undo() and redo() hand
// this to the history as the state to come back to.
EditorSnapshot RichTextEditor::Impl::snapshot() const {
  return EditorSnapshot{
      .delta = committed_.dump(),
      .cursor = buffer_->get_iter_at_mark(buffer_->get_insert()).get_offset(),
      .bound = buffer_->get_iter_at_mark(buffer_->get_selection_bound()).get_offset()};
}

// Parsing is set not to throw, so a malformed string reaches fromJson() as a discarded value.
// load() emits nothing, hence the explicit signal at the end.
void RichTextEditor::Impl::restore(const EditorSnapshot& state) {
  load(DeltaDocument::fromJson(Json::parse(state.delta, nullptr, false)), state.cursor,
       state.bound);
  view_.scroll_to(buffer_->get_insert());
  changed_.emit(committed_);
}

void RichTextEditor::Impl::undo() {
  if (auto previous = history_.undo(snapshot()))
    restore(*previous);
}

void RichTextEditor::Impl::redo() {
  if (auto next = history_.redo(snapshot()))
    restore(*next);
}

// ---- recording edits ----

void RichTextEditor::Impl::onBeginUserAction() {
  if (loading_)
    return;
  // GTK emits the begin and end signals only for the outermost action, so nested actions form one
  // edit. The cursor is stored now because commit() needs its place from before the change for the
  // undo step.
  inUserAction_ = true;
  summary_ = {};
  beforeCursor_ = buffer_->get_iter_at_mark(buffer_->get_insert()).get_offset();
  beforeBound_ = buffer_->get_iter_at_mark(buffer_->get_selection_bound()).get_offset();
}

void RichTextEditor::Impl::onEndUserAction() {
  if (loading_)
    return;
  inUserAction_ = false;
  finishEdit();
}

void RichTextEditor::Impl::scheduleFinish() {
  // A change outside any user action (no GTK path makes one today) is still committed.
  if (!inUserAction_ && !idleFinish_.connected())
    idleFinish_ = Glib::signal_idle().connect([this] {
      finishEdit();
      return false;
    });
}

// Runs after the insertion, so the iterator stands behind the new text and the start is found by
// counting back in characters, not bytes: three characters ending at offset 8 started at 5.
void RichTextEditor::Impl::onInsert(const Gtk::TextIter& end, const Glib::ustring& text, int) {
  cacheValid_ = false;
  const bool newLines = text.raw().find_first_of("\n\r") != std::string::npos;
  if (newLines)
    linesChanged();
  if (loading_ || internal_ > 0)
    return;
  const auto length = static_cast<int>(text.length());
  const bool typed = keyTyped_ && length == 1;
  // One key press vouches for one insertion only; text that arrives later without a key, such as a
  // drop, must not count as typed.
  keyTyped_ = false;
  const int start = end.get_offset() - length;
  // The start mark has left gravity and the end mark right gravity, so text added at either edge
  // before processEdits() runs falls inside the range.
  insertions_.push_back(Insertion{.start = buffer_->create_mark(iterAt(start), true),
                                  .end = buffer_->create_mark(end, false),
                                  .typed = typed});
  ++summary_.insertions;
  summary_.insertedChars += length;
  summary_.typed = typed;
  summary_.typedAt = start;
  summary_.lineFeedInserted = summary_.lineFeedInserted || newLines;
  scheduleFinish();
}

void RichTextEditor::Impl::onEraseBefore(const Gtk::TextIter& start, const Gtk::TextIter& end) {
  // Measured before the deletion, since afterwards both iterators stand at the same place.
  // onEraseAfter() adds it to the summary.
  erasing_ = end.get_offset() - start.get_offset();
  if (start.get_line() != end.get_line())
    linesChanged();
  if (loading_ || internal_ > 0 || !end.is_end())
    return;
  Gtk::TextIter last = end;
  if (!last.backward_char() || !last.has_tag(tags_.finalNewline()))
    return;
  // The document's final line feed stays (every GTK path deletes through marks, so taking over
  // the deletion leaves its callers' positions valid).
  g_signal_stop_emission_by_name(buffer_->gobj(), "delete-range");
  // The nested erase emits this signal again with an end before the final feed, so it passes the
  // test above and goes through. Erasing 0..4 of "abc" plus its feed thus becomes 0..3, and
  // erasing the feed alone does nothing.
  const int from = start.get_offset();
  const int to = last.get_offset();
  if (from < to)
    buffer_->erase(iterAt(from), iterAt(to));
}

void RichTextEditor::Impl::onEraseAfter(const Gtk::TextIter& start, const Gtk::TextIter&) {
  cacheValid_ = false;
  if (loading_ || internal_ > 0)
    return;
  // Only the place is kept: processEdits() needs it to tidy the line that two joined lines have
  // become.
  deletions_.push_back(buffer_->create_mark(start, true));
  ++summary_.deletions;
  summary_.deletedChars += erasing_;
  summary_.deletedAt = start.get_offset();
  scheduleFinish();
}

void RichTextEditor::Impl::onMarkSet(const Gtk::TextIter& location,
                                     const Glib::RefPtr<Gtk::TextMark>& mark) {
  if (loading_)
    return;
  const bool isInsert = mark == buffer_->get_insert();
  if (!isInsert && mark != buffer_->get_selection_bound())
    return;
  // The text view's last line, after the document's final line feed, never holds the cursor.
  if (location.is_end() && buffer_->get_char_count() > 0) {
    Gtk::TextIter last = location;
    last.backward_char();
    if (last.get_char() == '\n') {
      // Moving the mark emits this signal again with a place before the line feed, so the second
      // call goes on to the test below and does not repeat the move.
      buffer_->move_mark(mark, last);
      return;
    }
  }
  // A pending format belongs to one offset, and moving the cursor elsewhere drops it. Inside a
  // user action the cursor moves because of the edit itself, so the format is kept for
  // formatInsertion().
  if (isInsert && !inUserAction_ && location.get_offset() != pendingInlineAt_) {
    pendingInline_ = nullptr;
    pendingInlineAt_ = -1;
  }
}

// The order matters: processEdits() finds the typed letter that capitaliseTyped() needs, and the
// final line feed must be in place before the buffer is read. commit() comes last, so these
// corrections belong to the same undo step as the user's edit.
void RichTextEditor::Impl::finishEdit() {
  idleFinish_.disconnect();
  ++internal_;
  processEdits();
  capitaliseTyped();
  ensureFinalNewline();
  anchors_.dropDeleted();
  --internal_;
  commit();
}

// Marks are used instead of offsets because formatting one insertion can erase text and shift the
// others. enter() and the line joins call this early; the lists are emptied, so the call from
// finishEdit() finds nothing left, while summary_ stays for commit().
void RichTextEditor::Impl::processEdits() {
  ++internal_;
  for (const Insertion& insertion : insertions_) {
    const Gtk::TextIter start = buffer_->get_iter_at_mark(insertion.start);
    const Gtk::TextIter end = buffer_->get_iter_at_mark(insertion.end);
    // Text inserted and erased again within one action leaves two marks at the same place, and
    // there is nothing to format.
    if (start.get_offset() < end.get_offset())
      formatInsertion(start, end, insertion.typed);
    buffer_->delete_mark(insertion.start);
    buffer_->delete_mark(insertion.end);
  }
  insertions_.clear();
  for (const auto& mark : deletions_) {
    const Gtk::TextIter at = buffer_->get_iter_at_mark(mark);
    tidyLines(at, at);
    buffer_->delete_mark(mark);
  }
  deletions_.clear();
  --internal_;
}

void RichTextEditor::Impl::formatInsertion(Gtk::TextIter start, Gtk::TextIter end, bool typed) {
  // Offsets are kept because every change of the text below makes the iterators invalid.
  const int from = start.get_offset();
  int to = end.get_offset();
  // Anchors pasted in from elsewhere are no embeds of this document.
  const Glib::ustring text = buffer_->get_slice(start, end, true);
  // The slice holds one U+FFFC for each anchor, so its character positions match the buffer's
  // offsets.
  if (text.find(gunichar(0xFFFC)) != Glib::ustring::npos) {
    std::vector<int> strangers;
    int offset = from;
    for (const gunichar c : text) {
      if (c == 0xFFFC) {
        auto anchor = iterAt(offset).get_child_anchor();
        if (anchor && !anchors_.find(anchor->gobj()))
          strangers.push_back(offset);
      }
      ++offset;
    }
    // Erased from the back so that the remaining offsets stay right: with anchors at 3 and 7,
    // erasing 3 first would move the other one to 6.
    for (auto it = strangers.rbegin(); it != strangers.rend(); ++it) {
      buffer_->erase(iterAt(*it), iterAt(*it + 1));
      --to;
    }
  }
  if (from >= to)
    return;
  // Text inserted inside a tagged run takes on that run's tags, so they are cleared before the
  // formats are worked out afresh.
  buffer_->remove_all_tags(iterAt(from), iterAt(to));

  Json attributes = inheritedAttributes(from, to);
  // Pending formats override the inherited ones, but only for a typed character at the very offset
  // they were stored for. Whatever was inserted, they are used up afterwards.
  if (typed && pendingInlineAt_ == from && pendingInline_.is_object()) {
    for (auto it = pendingInline_.begin(); it != pendingInline_.end(); ++it)
      attributes = withAttribute(attributes, it.key(), it.value());
  }
  pendingInline_ = nullptr;
  pendingInlineAt_ = -1;
  const auto inlineTags = tags_.inlineTags(splitInlineAttributes(attributes));
  if (!inlineTags.empty()) {
    forEachRange(from, to, false, true, [&](int rangeStart, int rangeEnd) {
      for (const auto& tag : inlineTags)
        buffer_->apply_tag(tag, iterAt(rangeStart), iterAt(rangeEnd));
    });
  }
  // New lines take the format of the line they were typed into.
  tidyLines(iterAt(from), iterAt(to));
  if (typed && to - from == 1)
    typedAt_ = from;
}

// Looks back at most two characters: a letter at the start of the text, after a line feed, or
// after one space that follows a sentence mark becomes a capital. In "Hi. a" the letter at 4
// follows a space and a full stop, so it turns into "A"; with two spaces it would stay small.
void RichTextEditor::Impl::capitaliseTyped() {
  const int at = typedAt_;
  // Cleared before any return, so one typed letter is looked at only once.
  typedAt_ = -1;
  if (at < 0)
    return;
  Gtk::TextIter letter = iterAt(at);
  const gunichar c = letter.get_char();
  const gunichar capital = g_unichar_totitle(c);
  if (!g_unichar_islower(c) || capital == c)
    return;
  bool sentenceStart = at == 0;
  if (!sentenceStart) {
    Gtk::TextIter previous = letter;
    previous.backward_char();
    const gunichar before = previous.get_char();
    if (before == '\n') {
      sentenceStart = true;
    } else if (before == ' ' && previous.backward_char()) {
      sentenceStart = endsSentence(previous.get_char());
    }
  }
  if (!sentenceStart || letter.has_tag(tags_.mark("code")) ||
      lineFormatOf(lineAttributes(lineFeed(letter))).codeBlock)
    return;
  // The tags are read before the letter is erased and given to the capital, which keeps its
  // format. finishEdit() has raised internal_, so the swap is not recorded and the summary still
  // shows one typed character.
  const auto letterTags = letter.get_tags();
  Gtk::TextIter next = letter;
  next.forward_char();
  buffer_->erase(letter, next);
  buffer_->insert_with_tags(iterAt(at), Glib::ustring(1, capital), letterTags);
}

void RichTextEditor::Impl::ensureFinalNewline() {
  Gtk::TextIter last = buffer_->end();
  if (!last.backward_char() || last.get_char() != '\n') {
    buffer_->insert(buffer_->end(), "\n");
    last = buffer_->end();
    last.backward_char();
  }
  const auto final = tags_.finalNewline();
  // Only the last line feed may carry this tag, since onEraseBefore() uses it to know which feed
  // to protect. When another feed has become the last, the tag is taken off everywhere and set
  // anew.
  if (!last.has_tag(final)) {
    buffer_->remove_tag(final, buffer_->begin(), buffer_->end());
    buffer_->apply_tag(final, last, buffer_->end());
  }
}

void RichTextEditor::Impl::commit() {
  Json delta = readDeltaFromBuffer(*buffer_.get(), tags_, anchors_).toJson();
  cache_ = delta;
  cacheValid_ = true;
  // Taken and cleared before the comparison, so an action that changed nothing leaves no counts
  // for the next one.
  const ActionSummary summary = summary_;
  summary_ = {};
  if (delta == committed_)
    return;
  // Only a single typed or erased character gets a kind and a position. Typing one letter at
  // offset 5 gives a typing step at 5 with length 1; typing over a selection also counts a
  // deletion, so it keeps the default step.
  EditorStep step;
  if (summary.insertions == 1 && summary.insertedChars == 1 && summary.typed &&
      !summary.lineFeedInserted && summary.deletions == 0) {
    step = {.kind = EditorStep::Kind::typing, .position = summary.typedAt, .length = 1};
  } else if (summary.insertions == 0 && summary.deletions == 1 && summary.deletedChars == 1) {
    step = {.kind = EditorStep::Kind::deleting, .position = summary.deletedAt, .length = 1};
  }
  // Must come before committed_ is replaced, because the snapshot is the state from before the
  // edit. It is passed as a function, so the JSON is written out only if the history calls it.
  history_.record(step, [this] {
    return EditorSnapshot{
        .delta = committed_.dump(), .cursor = beforeCursor_, .bound = beforeBound_};
  });
  committed_ = std::move(delta);
  changed_.emit(committed_);
}

// ---- keys, clipboard and clicks ----

bool RichTextEditor::Impl::onKeyPress(GdkEventKey* event) {
  keyTyped_ = false;
  // The mask leaves out Caps Lock and Num Lock, which would otherwise make every shortcut fail.
  // Keys with Alt or another modifier are left to GTK.
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const bool control = (modifiers & GDK_CONTROL_MASK) != 0;
  const bool shift = (modifiers & GDK_SHIFT_MASK) != 0;
  const bool other = (modifiers & ~(GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
  if (other)
    return false;
  if (control) {
    // With Shift held the key value is a capital, so it is lowered first; otherwise Ctrl+Shift+Z
    // would not match.
    switch (gdk_keyval_to_lower(event->keyval)) {
      case GDK_KEY_b:
        toggleInline("bold");
        return true;
      case GDK_KEY_i:
        toggleInline("italic");
        return true;
      case GDK_KEY_u:
        toggleInline("underline");
        return true;
      case GDK_KEY_z:
        if (shift)
          redo();
        else
          undo();
        return true;
      case GDK_KEY_y:
        redo();
        return true;
      case GDK_KEY_v:
        // Plain Ctrl+V is left to the text view, whose paste signal leads to pasteClipboard().
        if (!shift)
          return false;
        pastePlainText();
        return true;
      case GDK_KEY_k:
        openEditorLinkDialog(owner_);
        return true;
      default:
        return false;
    }
  }
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      enter();
      return true;
    case GDK_KEY_BackSpace:
      return backspaceAtLineStart();
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      return deleteAtLineEnd();
    case GDK_KEY_Tab:
      return indentListLines(1);
    // Shift+Tab arrives as this key value, not as Tab with the Shift modifier.
    case GDK_KEY_ISO_Left_Tab:
      return indentListLines(-1);
    default:
      break;
  }
  // Marks a key that stands for a character, so that onInsert() can tell typing from other
  // insertions.
  keyTyped_ = gdk_keyval_to_unicode(event->keyval) != 0;
  return false;
}

void RichTextEditor::Impl::onKeyRelease() {
  keyTyped_ = false;
}

void RichTextEditor::Impl::enter() {
  buffer_->begin_user_action();
  buffer_->erase_selection(true, true);
  const Gtk::TextIter cursor = buffer_->get_iter_at_mark(buffer_->get_insert());
  const Gtk::TextIter feed = lineFeed(cursor);
  const Json line = lineAttributes(feed);
  const bool emptyLine = lineStart(cursor).get_offset() == feed.get_offset();
  if (emptyLine && lineFormatOf(line).list != ListKind::none) {
    // Enter on an empty list item changes the line's format and inserts no new line.
    ++internal_;
    setLineAttributes(feed, lineEndingList(line));
    --internal_;
  } else {
    // Worked out before the insertion, which makes both iterators invalid.
    const bool atEnd = cursor.get_offset() == feed.get_offset();
    buffer_->insert_interactive_at_cursor("\n", true);
    // The new line must have its inherited format before the next step sets the one for Enter at a
    // line's end; left to the end of the action, the tidying would run after it.
    processEdits();
    if (atEnd) {
      ++internal_;
      setLineAttributes(lineFeed(buffer_->get_iter_at_mark(buffer_->get_insert())),
                        lineAfterEnterAtEnd(line));
      --internal_;
    }
  }
  buffer_->end_user_action();
  view_.scroll_to(buffer_->get_insert());
}

// Returns true when it has handled the key. With false, GTK's own Backspace runs, as it does for a
// selection or a cursor inside a line.
bool RichTextEditor::Impl::backspaceAtLineStart() {
  if (buffer_->get_has_selection())
    return false;
  const Gtk::TextIter cursor = buffer_->get_iter_at_mark(buffer_->get_insert());
  if (lineStart(cursor).get_offset() != cursor.get_offset())
    return false;
  const Gtk::TextIter feed = lineFeed(cursor);
  const Json line = lineAttributes(feed);
  const LineFormat format = lineFormatOf(line);
  // At the start of an item Backspace ends the item first, then takes back its indent.
  if (format.list != ListKind::none) {
    asUserAction([&] { setLineAttributes(feed, withAttribute(line, "list", nullptr)); });
    return true;
  }
  if (format.indent > 0) {
    // An indent of 2 becomes 1, and 1 becomes null instead of 0, as null stands for no indent.
    const Json indent = format.indent > 1 ? Json(format.indent - 1) : Json(nullptr);
    asUserAction([&] { setLineAttributes(feed, withAttribute(line, "indent", indent)); });
    return true;
  }
  if (cursor.is_start())
    return false;
  // Joined to a line with text, the text keeps that line's format (as Quill does).
  Gtk::TextIter previousFeed = cursor;
  previousFeed.backward_char();
  // An empty line above has no text whose format should win, so GTK's own Backspace joins the
  // lines.
  if (lineStart(previousFeed).get_offset() == previousFeed.get_offset())
    return false;
  const Json previousLine = lineAttributes(previousFeed);
  const int at = previousFeed.get_offset();
  buffer_->begin_user_action();
  buffer_->backspace(cursor, true, true);
  processEdits();
  ++internal_;
  // The feed left after the join is the lower line's, so the upper line's attributes, read before
  // the deletion, are written to it. Joining "ab" and "cd" at offset 2 leaves that feed at 4.
  setLineAttributes(lineFeed(iterAt(at)), previousLine);
  --internal_;
  buffer_->end_user_action();
  return true;
}

bool RichTextEditor::Impl::deleteAtLineEnd() {
  if (buffer_->get_has_selection())
    return false;
  const Gtk::TextIter cursor = buffer_->get_iter_at_mark(buffer_->get_insert());
  // The final line feed has no next line to join, so the key is left to GTK and onEraseBefore()
  // keeps the feed.
  if (cursor.get_char() != '\n' || cursor.has_tag(tags_.finalNewline()))
    return false;
  // The line keeps its own format when the next one is joined to it (as Quill does).
  const Json line = lineAttributes(cursor);
  const int at = cursor.get_offset();
  Gtk::TextIter next = cursor;
  next.forward_char();
  buffer_->begin_user_action();
  buffer_->erase_interactive(cursor, next, true);
  processEdits();
  ++internal_;
  // As with Backspace, the surviving feed belonged to the other line and needs the attributes read
  // earlier.
  setLineAttributes(lineFeed(iterAt(at)), line);
  --internal_;
  buffer_->end_user_action();
  return true;
}

bool RichTextEditor::Impl::indentListLines(int change) {
  const std::vector<int> feeds = selectedLineFeeds();
  std::vector<std::pair<int, Json>> items;
  for (const int feed : feeds) {
    const Json line = lineAttributes(iterAt(feed));
    if (lineFormatOf(line).list != ListKind::none)
      items.emplace_back(feed, line);
  }
  // With no list item in the selection the key is not taken, so Tab can still type a tab
  // character.
  if (items.empty())
    return false;
  asUserAction([&] {
    for (const auto& [feed, line] : items) {
      // At either end of 0..8 the level stays as it is, yet the key still counts as handled.
      const int indent = std::clamp(lineFormatOf(line).indent + change, 0, 8);
      setLineAttributes(iterAt(feed),
                        withAttribute(line, "indent", indent ? Json(indent) : Json(nullptr)));
    }
  });
  return true;
}

void RichTextEditor::Impl::insertPlainText(const Glib::ustring& text) {
  std::string plain;
  plain.reserve(text.bytes());
  const std::string& raw = text.raw();
  // Turns each carriage return, with or without a line feed after it, into one line feed:
  // "a\r\nb\rc" becomes three lines.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      plain += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n')
        ++i;
    } else {
      plain += raw[i];
    }
  }
  plain = bufferSafeText(plain);
  // Returns before the selection is erased, so inserting nothing does not delete the selected
  // text.
  if (plain.empty())
    return;
  buffer_->begin_user_action();
  buffer_->erase_selection(true, true);
  buffer_->insert_interactive_at_cursor(plain, true);
  buffer_->end_user_action();
  view_.scroll_to(buffer_->get_insert());
}

void RichTextEditor::Impl::toggleCheckBox(const Gtk::TextIter& lineStartIter) {
  const Gtk::TextIter feed = lineFeed(lineStartIter);
  const Json line = lineAttributes(feed);
  const LineFormat format = lineFormatOf(line);
  // Lines of other kinds have no check box to switch.
  if (!format.isCheckList())
    return;
  const int at = feed.get_offset();
  asUserAction([&] {
    setLineAttributes(
        iterAt(at),
        withAttribute(line, "list", format.list == ListKind::checked ? "unchecked" : "checked"));
  });
}

// ---- the widget ----

RichTextEditor::RichTextEditor(Style style) : impl_(std::make_unique<Impl>(*this, style)) {}

// Defined here because unique_ptr needs the complete Impl type to delete it.
RichTextEditor::~RichTextEditor() = default;

void RichTextEditor::setStyle(const Style& style) {
  impl_->style_ = style;
  impl_->applyStyle();
}

// Clears the history so that undo cannot bring back the previous document. The change signal is
// not emitted, as load() stays silent.
void RichTextEditor::setDelta(const Json& delta) {
  impl_->history_.clear();
  impl_->load(DeltaDocument::fromJson(delta), 0, 0);
  get_vadjustment()->set_value(0);
}

// Returns a copy, so later edits do not reach the caller's value.
Json RichTextEditor::delta() const {
  return impl_->currentDelta();
}

// Fires after a commit that changed the delta and after undo or redo.
sigc::signal<void(const Json&)>& RichTextEditor::signalChanged() {
  return impl_->changed_;
}

Gtk::TextView& RichTextEditor::textView() {
  return impl_->view_;
}

void RichTextEditor::toggleInline(std::string_view attribute) {
  impl_->toggleInline(attribute);
}

void RichTextEditor::setLink(const std::string& href) {
  impl_->setLink(href);
}

void RichTextEditor::clearFormatting() {
  impl_->clearFormatting();
}

void RichTextEditor::toggleLine(std::string_view attribute, const Json& value) {
  impl_->toggleLine(attribute, value);
}

bool RichTextEditor::hasFormat(std::string_view attribute, const Json& value) const {
  return impl_->hasFormat(attribute, value);
}

// Does nothing when the history has no earlier state to give.
void RichTextEditor::undo() {
  impl_->undo();
}

void RichTextEditor::redo() {
  impl_->redo();
}

bool RichTextEditor::canUndo() const {
  return impl_->history_.canUndo();
}

bool RichTextEditor::canRedo() const {
  return impl_->history_.canRedo();
}

}  // namespace zorv
