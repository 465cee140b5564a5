#include "ui/widgets/text_line_edit.h"

#include <glib-object.h>
#include <gtkmm/label.h>

#include "app/translations.h"
#include "notes/choice_rules.h"
#include "notes/doc_filter.h"

namespace zorv {

TextLineEdit::TextLineEdit(Params params)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6), params_(std::move(params)) {
  // A pattern ICU refuses is a programming error: it fails here rather than at the first key.
  keepPatternCharacters({}, params_.pattern);
  if (params_.leading != nullptr)
    pack_start(*params_.leading, Gtk::PACK_SHRINK);
  entry_.set_hexpand(true);
  if (params_.maxLength > 0)
    entry_.set_max_length(params_.maxLength);
  auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  if (!params_.labelKey.empty()) {
    const std::string label = tr(params_.labelKey);
    entry_.set_placeholder_text(label);
    entry_.get_accessible()->set_name(label);
    // Above the field too: a focused entry hides its placeholder, and sheets open focused.
    auto* caption = Gtk::make_managed<Gtk::Label>(label);
    caption->set_xalign(0);
    caption->set_mnemonic_widget(entry_);
    field->pack_start(*caption, Gtk::PACK_SHRINK);
  }
  // Before the default handler, so that refused characters never reach the text.
  entry_.signal_insert_text().connect(sigc::mem_fun(*this, &TextLineEdit::filterInsert), false);
  entry_.signal_changed().connect(sigc::mem_fun(*this, &TextLineEdit::textChanged));
  entry_.signal_activate().connect(sigc::mem_fun(*this, &TextLineEdit::submit));
  field->pack_start(entry_, Gtk::PACK_SHRINK);
  pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
  if (!params_.buttonKey.empty()) {
    addButton_ = Gtk::make_managed<Gtk::Button>(tr(params_.buttonKey));
    addButton_->get_accessible()->set_name(addButton_->get_label());
    addButton_->set_sensitive(filled());
    addButton_->signal_clicked().connect(sigc::mem_fun(*this, &TextLineEdit::submit));
    pack_start(*addButton_, Gtk::PACK_SHRINK);
  }
  show_all_children();
}

void TextLineEdit::filterInsert(const Glib::ustring& text, int* position) {
  const std::string kept = keepPatternCharacters(text.raw(), params_.pattern);
  if (kept == text.raw())
    return;
  g_signal_stop_emission_by_name(entry_.gobj(), "insert-text");
  // Comes back through this handler with nothing left to refuse.
  if (!kept.empty())
    entry_.insert_text(kept, static_cast<int>(kept.size()), *position);
}

void TextLineEdit::textChanged() {
  if (addButton_ != nullptr)
    addButton_->set_sensitive(filled());
  if (params_.onFilter)
    params_.onFilter(lowerCaseText(entry_.get_text().raw()));
}

bool TextLineEdit::filled() const {
  return countCharacters(entry_.get_text().raw()) >= static_cast<std::size_t>(params_.minLength);
}

void TextLineEdit::submit() {
  if (!filled())
    return;
  const std::string value = lowerCaseText(entry_.get_text().raw());
  if (params_.clearOnAdd)
    entry_.set_text("");
  // Last: the action may close the sheet that holds this line.
  if (params_.onAdd)
    params_.onAdd(value);
}

}  // namespace zorv
