/*
 * Finds the link at the editor's cursor and builds the dialog that changes it. The address is read
 * from the name of a text tag and put in the entry; Apply or Enter passes the entry's text through
 * linkFromInput(), and an accepted address goes back to the editor with setLink(). The selection
 * is taken as offsets when the dialog opens and is restored just before the link is set.
 */
#include "ui/editor/link_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "app/translations.h"
#include "app/url_opening.h"
#include "ui/editor/editor_tags.h"
#include "ui/editor/rich_text_editor.h"
#include "ui/navigate/dialogs.h"

namespace zorv {

namespace {

// Returns the address of the first matching tag, which is whatever follows the prefix in the tag's
// name.
std::string linkOfTags(const Gtk::TextIter& at) {
  for (const auto& tag : at.get_tags()) {
    const std::string name = tag->property_name().get_value();
    if (name.starts_with(EditorTags::kLinkPrefix))
      return name.substr(EditorTags::kLinkPrefix.size());
  }
  return "";
}

}  // namespace

// Looks at the character after the cursor first, then at the one before it, so a cursor right
// behind the last letter of a link still finds it. At the start of the buffer backward_char()
// fails and the result stays empty.
std::string editorLinkAtCursor(RichTextEditor& editor) {
  auto buffer = editor.textView().get_buffer();
  Gtk::TextIter at = buffer->get_iter_at_mark(buffer->get_insert());
  std::string link = linkOfTags(at);
  if (link.empty() && at.backward_char())
    link = linkOfTags(at);
  return link;
}

Gtk::Dialog& openEditorLinkDialog(RichTextEditor& editor) {
  const std::string current = editorLinkAtCursor(editor);
  // The buffer drops its selection when the entry takes the primary selection, so the dialog
  // keeps it (the modal dialog lets nothing change the text meanwhile).
  auto buffer = editor.textView().get_buffer();
  const int cursor = buffer->get_iter_at_mark(buffer->get_insert()).get_offset();
  const int bound = buffer->get_iter_at_mark(buffer->get_selection_bound()).get_offset();
  auto* title = Gtk::make_managed<Gtk::Label>(tr("drop.editor.linkTitle"));
  title->get_style_context()->add_class("dialog-title");
  title->set_xalign(0);
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  entry->set_text(current);
  entry->set_placeholder_text(tr("drop.editor.linkHint"));
  entry->set_width_chars(32);
  entry->set_margin_top(8);
  entry->set_input_purpose(Gtk::INPUT_PURPOSE_URL);
  entry->get_accessible()->set_name(tr("drop.editor.linkAddress"));
  auto* error = Gtk::make_managed<Gtk::Label>(tr("drop.editor.linkInvalid"));
  error->set_xalign(0);
  error->set_line_wrap(true);
  // A show_all() on the dialog must not reveal the message; only a rejected address shows it.
  error->set_no_show_all(true);
  error->get_style_context()->add_class("error");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_top(8);
  auto* remove = Gtk::make_managed<Gtk::Button>(tr("drop.editor.linkRemove"));
  auto* close = Gtk::make_managed<Gtk::Button>(tr("app.ux.closeLabel"));
  auto* apply = Gtk::make_managed<Gtk::Button>(tr("drop.editor.linkApply"));
  apply->get_style_context()->add_class("suggested-action");
  row->pack_start(*remove, Gtk::PACK_SHRINK);
  row->pack_end(*apply, Gtk::PACK_SHRINK);
  row->pack_end(*close, Gtk::PACK_SHRINK);

  Gtk::Dialog& dialog = openBaseDialog({title, entry, error, row});
  dialog.get_accessible()->set_name(tr("drop.editor.linkTitle"));
  row->set_hexpand(true);
  row->set_halign(Gtk::ALIGN_FILL);
  entry->set_halign(Gtk::ALIGN_FILL);
  remove->set_visible(!current.empty());
  // Keeps a later show_all() from revealing the button when there is no link to remove.
  remove->set_no_show_all(true);

  const auto finish = [&dialog, &editor, cursor, bound](const std::string& href) {
    auto text = editor.textView().get_buffer();
    text->select_range(text->get_iter_at_offset(cursor), text->get_iter_at_offset(bound));
    editor.setLink(href);
    dialog.response(Gtk::RESPONSE_ACCEPT);
    editor.textView().grab_focus();
  };
  // track_obj ties the slot to the editor, so the handler is dropped if the editor is destroyed
  // while the dialog is open.
  const auto accept = sigc::track_obj(
      [entry, error, finish] {
        const std::optional<std::string> href = linkFromInput(entry->get_text().raw());
        // No value means a rejected address and keeps the dialog open, while an empty string is a
        // value and goes on to finish().
        if (!href) {
          error->show();
          entry->grab_focus();
          return;
        }
        finish(*href);
      },
      editor);
  apply->signal_clicked().connect(accept);
  entry->signal_activate().connect(accept);
  remove->signal_clicked().connect(sigc::track_obj([finish] { finish(""); }, editor));
  close->signal_clicked().connect([&dialog] { dialog.response(Gtk::RESPONSE_CLOSE); });
  entry->grab_focus();
  return dialog;
}

}  // namespace zorv
