/*
 * Shows value_ on a flat button; a click passes it to the date dialog, whose callback stores the
 * answer, redraws the button and then reports the change.
 */
#include "ui/widgets/styled_date_edit.h"

#include <optional>

#include "app/translations.h"
#include "ui/widgets/date_dialog.h"

namespace zorv {

StyledDateEdit::StyledDateEdit(std::string createdAt, std::string value,
                               std::function<void(const std::string&)> onChanged)
    : createdAt_(std::move(createdAt)), value_(std::move(value)), onChanged_(std::move(onChanged)) {
  set_relief(Gtk::RELIEF_NONE);
  text_.set_xalign(0);
  add(text_);
  set_tooltip_text(tr("doc.indexList.date"));
  show_all_children();
  showValue();
}

void StyledDateEdit::showValue() {
  const bool empty = value_.empty();
  text_.set_text(empty ? tr("doc.indexList.date") : value_);
  if (empty)
    text_.get_style_context()->add_class("dim-label");
  else
    text_.get_style_context()->remove_class("dim-label");
  get_accessible()->set_name(text_.get_text());
}

void StyledDateEdit::on_clicked() {
  Gtk::Button::on_clicked();
  std::weak_ptr<bool> alive = alive_;
  showStyledDatePicker(createdAt_, value_, [this, alive](std::optional<std::string> result) {
    // The lifetime test comes first, since value_ may be read only while the widget exists. A
    // missing result keeps the date, whereas an empty string is an answer that clears it.
    if (!alive.lock() || !result || *result == value_)
      return;
    value_ = std::move(*result);
    showValue();
    if (onChanged_)
      onChanged_(value_);
  });
}

}  // namespace zorv
