/*
 * A password entry with an eye button and an error line below. Edits are passed straight to the
 * owner's callback, while revealing the text starts a timer that conceals it again. setShown() is
 * the one place that switches between the two, for the button and the timer alike, and at most one
 * timer is pending at a time.
 */
#include "ui/screens/auth_key/password_field.h"

#include <utility>

#include "app/translations.h"

namespace zorv {

namespace {

constexpr const char* kShowIcon = "view-reveal-symbolic";
constexpr const char* kHideIcon = "view-conceal-symbolic";

}  // namespace

PasswordField::PasswordField(std::function<void(const std::string&)> onChanged,
                             const std::string& label, Scheduler& scheduler,
                             std::chrono::milliseconds autoHide)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      onChanged_(std::move(onChanged)),
      scheduler_(scheduler),
      autoHide_(autoHide) {
  frame_.set_label(label);
  entry_.set_visibility(false);
  entry_.set_invisible_char(U'•');
  entry_.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
  entry_.set_hexpand(true);
  entry_.set_has_frame(false);
  entry_.get_accessible()->set_name(label);
  // The connection is kept so that the destructor can cut it before it empties the entry.
  changed_ = entry_.signal_changed().connect([this] { onChanged_(entry_.get_text()); });
  eye_.set_image_from_icon_name(kShowIcon);
  eye_.set_relief(Gtk::RELIEF_NONE);
  eye_.get_accessible()->set_name(tr("app.crypt.showPassword"));
  eye_.set_tooltip_text(tr("app.crypt.showPassword"));
  eye_.signal_clicked().connect([this] { setShown(!isShown()); });
  row_.set_border_width(4);
  row_.pack_start(entry_, Gtk::PACK_EXPAND_WIDGET);
  row_.pack_start(eye_, Gtk::PACK_SHRINK);
  frame_.add(row_);
  error_.set_xalign(0);
  error_.set_line_wrap(true);
  error_.get_style_context()->add_class("error");
  // Keeps a show_all on the dialog from revealing an empty error line; setErrorText alone decides
  // when it is visible.
  error_.set_no_show_all(true);
  pack_start(frame_, Gtk::PACK_SHRINK);
  pack_start(error_, Gtk::PACK_SHRINK);
}

PasswordField::~PasswordField() {
  // The timer callback captures this field, so it must not fire after destruction.
  cancelAutoHide();
  // The buffer is not left holding the password once the field is gone; its owner, going away
  // too, is not told.
  changed_.disconnect();
  entry_.get_buffer()->set_text("");
}

void PasswordField::setErrorText(const std::string& text) {
  error_.set_text(text);
  error_.set_visible(!text.empty());
}

void PasswordField::setShown(bool shown) {
  // A pending timer is dropped first, so each reveal gets the full delay and hiding by hand leaves
  // none behind.
  cancelAutoHide();
  entry_.set_visibility(shown);
  eye_.set_image_from_icon_name(shown ? kHideIcon : kShowIcon);
  const std::string name = tr(shown ? "app.crypt.hidePassword" : "app.crypt.showPassword");
  eye_.get_accessible()->set_name(name);
  eye_.set_tooltip_text(name);
  if (shown) {
    hideTimer_ = scheduler_.startTimer(autoHide_, [this] {
      // This timer has already fired; forgetting its id keeps setShown from cancelling it.
      hideTimer_.reset();
      setShown(false);
    });
  }
}

// Does nothing when no timer is pending, so callers need not check.
void PasswordField::cancelAutoHide() {
  if (hideTimer_)
    scheduler_.cancelTimer(*hideTimer_);
  hideTimer_.reset();
}

}  // namespace zorv
