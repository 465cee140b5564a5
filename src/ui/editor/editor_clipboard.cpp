/*
 * Moves selections between the editor and the system clipboard. A copy builds three forms of the
 * selected operations at once, Delta JSON, HTML and plain text, and serves whichever one the
 * pasting program asks for. A paste first asks which targets are offered, takes Delta JSON before
 * HTML before plain text, and drops to plain text when the richer form yields no operations. Both
 * rich forms end in pasteOps, which works on the committed document rather than on the buffer: it
 * records the old state in the history, loads the result and reports the change.
 */
#include <gtkmm/clipboard.h>

#include <algorithm>

#include "documents/delta_range.h"
#include "documents/json_text.h"
#include "import_export/delta_to_html.h"
#include "import_export/html_to_delta.h"
#include "runtime/errors.h"
#include "ui/editor/rich_text_editor_impl.h"

namespace zorv {

namespace {

constexpr const char* kHtmlTarget = "text/html";
// The copied operations as Delta JSON, for pastes into an editor of this app: HTML has no form
// for embeds and for the attributes the editor only carries along.
constexpr const char* kDeltaTarget = "application/x-zorvapp-delta+json";

bool offers(const std::vector<Glib::ustring>& targets, const char* target) {
  return std::find(targets.begin(), targets.end(), target) != targets.end();
}

}  // namespace

void RichTextEditor::Impl::copySelection(bool cut) {
  Gtk::TextIter start;
  Gtk::TextIter end;
  if (!buffer_->get_selection_bounds(start, end))
    return;
  // Buffer offsets serve as document positions unchanged, because an embed takes up exactly one
  // character in the text.
  const std::vector<DeltaOp> ops = deltaRange(DeltaDocument::fromJson(currentDelta()),
                                              static_cast<std::size_t>(start.get_offset()),
                                              static_cast<std::size_t>(end.get_offset()));
  const std::vector<Json> json = deltaOpsToJson(ops);
  std::string delta = Json(json).dump();
  std::string html = clipboardHtml(json);
  std::string text;
  for (const DeltaOp& op : ops)
    text += op.text;
  const std::vector<Gtk::TargetEntry> targets = {
      Gtk::TargetEntry(kDeltaTarget),  Gtk::TargetEntry(kHtmlTarget),
      Gtk::TargetEntry("UTF8_STRING"), Gtk::TargetEntry("text/plain;charset=utf-8"),
      Gtk::TargetEntry("text/plain"),  Gtk::TargetEntry("STRING"),
      Gtk::TargetEntry("TEXT")};
  // The handler owns its three strings and does not capture the editor, so a later paste gets the
  // selection as it was when copied, even after further edits.
  Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)
      ->set(
          targets,
          [delta = std::move(delta), html = std::move(html), text = std::move(text)](
              Gtk::SelectionData& data, guint) {
            const std::string target = data.get_target();
            const std::string& bytes = target == kDeltaTarget ? delta : html;
            if (target == kDeltaTarget || target == kHtmlTarget)
              data.set(target, 8, reinterpret_cast<const guint8*>(bytes.data()),
                       static_cast<int>(bytes.size()));
            else
              data.set_text(text);
          },
          [] {});
  // The clipboard already has its own copy of the data, so the text can go now. In a read-only
  // view a cut is just a copy.
  if (cut && view_.get_editable())
    buffer_->erase_selection(true, true);
}

void RichTextEditor::Impl::pasteClipboard() {
  auto clipboard = Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD);
  // Both answers arrive later, from the main loop. Tracking owner_ drops the callback once the
  // owner is destroyed, so `this` is not used after that.
  clipboard->request_targets(sigc::track_obj(
      [this, clipboard](const std::vector<Glib::ustring>& targets) {
        const char* target = offers(targets, kDeltaTarget)  ? kDeltaTarget
                             : offers(targets, kHtmlTarget) ? kHtmlTarget
                                                            : nullptr;
        if (target == nullptr) {
          pastePlainText();
          return;
        }
        clipboard->request_contents(
            target, sigc::track_obj(
                        [this, target](const Gtk::SelectionData& data) {
                          // A length of zero or less means that nothing was delivered; it is
                          // passed on as an empty string.
                          const std::string bytes =
                              data.get_length() > 0 ? data.get_data_as_string() : std::string();
                          // This compares pointers, not text, which works because `target` was set
                          // from these same constants.
                          if (target == kDeltaTarget)
                            pasteDeltaJson(bytes);
                          else
                            pasteHtml(bytes);
                        },
                        owner_));
      },
      owner_));
}

void RichTextEditor::Impl::pastePlainText() {
  Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)
      ->request_text(
          sigc::track_obj([this](const Glib::ustring& text) { insertPlainText(text); }, owner_));
}

void RichTextEditor::Impl::pasteHtml(std::string_view html) {
  const std::optional<DeltaDocument> document = htmlToDelta(html);
  const std::vector<DeltaOp> ops = document ? pastedOps(*document) : std::vector<DeltaOp>();
  // HTML without any text (an image alone, say) may come with a text that says something.
  if (ops.empty())
    pastePlainText();
  else
    pasteOps(ops);
}

void RichTextEditor::Impl::pasteDeltaJson(std::string_view json) {
  // Another program may offer the target too: its data is read like any outside input.
  std::vector<DeltaOp> ops;
  // Data over the limit is not parsed at all: `ops` stays empty and the plain text is pasted
  // instead.
  if (json.size() <= kMaxHtmlToDeltaBytes) {
    try {
      const Json parsed = parseJsonText(json);
      const DeltaDocument document = DeltaDocument::fromJson(parsed);
      // The document form ends with a line feed; a copy ends one only when it took one along.
      const Json& last = parsed.is_array() && !parsed.empty() ? parsed.back() : Json();
      // The parsed input is checked rather than the document, which has a final line feed either
      // way. For example, [{"insert":"a\n"}] keeps its line feed through document.ops(), while
      // [{"insert":"a"}] goes through pastedOps.
      const bool endsLine = last.is_object() && last.contains("insert") &&
                            last["insert"].is_string() &&
                            last["insert"].get_ref<const std::string&>().ends_with('\n');
      ops = endsLine ? document.ops() : pastedOps(document);
    } catch (const FormatError&) {
      ops.clear();  // not JSON: the plain text below
    }
  }
  if (ops.empty())
    pastePlainText();
  else
    pasteOps(ops);
}

void RichTextEditor::Impl::pasteOps(const std::vector<DeltaOp>& ops) {
  if (!view_.get_editable())
    return;
  // The replacement starts from committed_, while the offsets below come from the buffer. An edit
  // still waiting for its idle finish is completed first so that the two agree.
  if (idleFinish_.connected())
    finishEdit();
  // The two ends are kept apart for the snapshot, since a selection may run backwards: cursor 9
  // and bound 4 give the range 4 to 9.
  const int cursor = buffer_->get_iter_at_mark(buffer_->get_insert()).get_offset();
  const int bound = buffer_->get_iter_at_mark(buffer_->get_selection_bound()).get_offset();
  const auto from = static_cast<std::size_t>(std::min(cursor, bound));
  const auto to = static_cast<std::size_t>(std::max(cursor, bound));
  const DeltaDocument result =
      replaceDeltaRange(DeltaDocument::fromJson(committed_), from, to, ops);
  // The snapshot has to be taken before load() puts the new document in place.
  const EditorSnapshot before{.delta = committed_.dump(), .cursor = cursor, .bound = bound};
  history_.record(EditorStep{}, [&before] { return before; });
  // The cursor lands behind the pasted content with nothing selected: pasting 3 characters at 4
  // puts it at 7.
  const auto after = static_cast<int>(from + deltaOpsLength(ops));
  load(result, after, after);
  view_.scroll_to(buffer_->get_insert());
  changed_.emit(committed_);
}

}  // namespace zorv
