#include <gtkmm/clipboard.h>

#include <algorithm>

#include "documents/delta_range.h"
#include "import_export/delta_to_html.h"
#include "import_export/html_to_delta.h"
#include "ui/editor/rich_text_editor_impl.h"

namespace zorv {

namespace {

constexpr const char* kHtmlTarget = "text/html";

}  // namespace

void RichTextEditor::Impl::copySelection(bool cut) {
  Gtk::TextIter start;
  Gtk::TextIter end;
  if (!buffer_->get_selection_bounds(start, end))
    return;
  const std::vector<DeltaOp> ops = deltaRange(DeltaDocument::fromJson(currentDelta()),
                                              static_cast<std::size_t>(start.get_offset()),
                                              static_cast<std::size_t>(end.get_offset()));
  std::string html = clipboardHtml(deltaOpsToJson(ops));
  std::string text;
  for (const DeltaOp& op : ops)
    text += op.text;
  const std::vector<Gtk::TargetEntry> targets = {Gtk::TargetEntry(kHtmlTarget),
                                                 Gtk::TargetEntry("UTF8_STRING"),
                                                 Gtk::TargetEntry("text/plain;charset=utf-8"),
                                                 Gtk::TargetEntry("text/plain"),
                                                 Gtk::TargetEntry("STRING"),
                                                 Gtk::TargetEntry("TEXT")};
  Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)
      ->set(
          targets,
          [html = std::move(html), text = std::move(text)](Gtk::SelectionData& data, guint) {
            if (data.get_target() == kHtmlTarget)
              data.set(kHtmlTarget, 8, reinterpret_cast<const guint8*>(html.data()),
                       static_cast<int>(html.size()));
            else
              data.set_text(text);
          },
          [] {});
  if (cut && view_.get_editable())
    buffer_->erase_selection(true, true);
}

void RichTextEditor::Impl::pasteClipboard() {
  auto clipboard = Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD);
  clipboard->request_targets(sigc::track_obj(
      [this, clipboard](const std::vector<Glib::ustring>& targets) {
        if (std::find(targets.begin(), targets.end(), kHtmlTarget) == targets.end()) {
          pastePlainText();
          return;
        }
        clipboard->request_contents(kHtmlTarget, sigc::track_obj(
                                                     [this](const Gtk::SelectionData& data) {
                                                       pasteHtml(data.get_length() > 0
                                                                     ? data.get_data_as_string()
                                                                     : std::string());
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

void RichTextEditor::Impl::pasteOps(const std::vector<DeltaOp>& ops) {
  if (!view_.get_editable())
    return;
  if (idleFinish_.connected())
    finishEdit();
  const int cursor = buffer_->get_iter_at_mark(buffer_->get_insert()).get_offset();
  const int bound = buffer_->get_iter_at_mark(buffer_->get_selection_bound()).get_offset();
  const auto from = static_cast<std::size_t>(std::min(cursor, bound));
  const auto to = static_cast<std::size_t>(std::max(cursor, bound));
  const DeltaDocument result =
      replaceDeltaRange(DeltaDocument::fromJson(committed_), from, to, ops);
  const EditorSnapshot before{.delta = committed_.dump(), .cursor = cursor, .bound = bound};
  history_.record(EditorStep{}, [&before] { return before; });
  const auto after = static_cast<int>(from + deltaOpsLength(ops));
  load(result, after, after);
  view_.scroll_to(buffer_->get_insert());
  changed_.emit(committed_);
}

}  // namespace zorv
