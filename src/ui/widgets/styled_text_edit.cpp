/*
 * Switches a stack between two pages, a button showing the text and an entry editing it. Both work
 * from params_.value: each change in the entry is stored there and reported at once. Leaving the
 * entry therefore commits nothing; showValue just redraws the button from the stored text and
 * brings its page back.
 */
#include "ui/widgets/styled_text_edit.h"

#include <gtkmm/window.h>

#include "app/translations.h"

namespace zorv {

StyledTextEdit::StyledTextEdit(Params params) : params_(std::move(params)) {
  text_.set_xalign(0);
  text_.set_line_wrap(true);
  text_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  view_.add(text_);
  view_.set_relief(Gtk::RELIEF_NONE);
  view_.signal_clicked().connect(sigc::mem_fun(*this, &StyledTextEdit::startEditing));
  if (params_.maxLength > 0)
    entry_.set_max_length(params_.maxLength);
  // Filled before the changed handler is connected, so the starting value is not reported as an
  // edit.
  entry_.set_text(params_.value);
  entry_.set_placeholder_text(tr(params_.hintKey));
  entry_.get_accessible()->set_name(tr(params_.hintKey));
  entry_.signal_changed().connect([this] {
    params_.value = entry_.get_text();
    if (params_.onChanged)
      params_.onChanged(params_.value);
  });
  entry_.signal_activate().connect([this] {
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel()))
      window->unset_focus();
    // An inactive window sends no focus-out, so the text is shown here as well.
    showValue();
  });
  entry_.signal_focus_out_event().connect([this](GdkEventFocus*) {
    showValue();
    return false;
  });
  add(view_, "view");
  add(entry_, "edit");
  show_all_children();
  showValue();
}

void StyledTextEdit::showValue() {
  const bool empty = params_.value.empty();
  text_.set_text(empty ? tr(params_.hintKey) : params_.value);
  if (empty)
    text_.get_style_context()->add_class("dim-label");
  else
    text_.get_style_context()->remove_class("dim-label");
  view_.get_accessible()->set_name(text_.get_text());
  set_visible_child(view_);
}

void StyledTextEdit::startEditing() {
  // The entry's page is shown before it takes the focus; losing that focus later is what brings
  // the text back.
  set_visible_child(entry_);
  entry_.grab_focus();
}

}  // namespace zorv
