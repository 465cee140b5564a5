/*
 * Builds the two key dialogs from the same pieces: a title, a password field of its own kind and a
 * close button. The widgets are made first, because the base dialog takes them as its contents;
 * the close button is connected only afterwards, when there is a dialog to respond to.
 */
#include "ui/screens/auth_key/key_dialogs.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <utility>

#include "app/translations.h"
#include "ui/navigate/dialogs.h"
#include "ui/screens/auth_key/decrypt_with_password_field.h"
#include "ui/screens/auth_key/qr_with_password_field.h"

namespace zorv {

namespace {

Gtk::Label* titleLabel(const std::string& title) {
  auto* label = Gtk::make_managed<Gtk::Label>(title);
  label->get_style_context()->add_class("dialog-title");
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_margin_bottom(12);
  return label;
}

Gtk::Button* closeButton() {
  auto* close = Gtk::make_managed<Gtk::Button>(tr("app.ux.closeLabel"));
  close->set_margin_top(12);
  return close;
}

// Finishes a dialog that already contains the button. The handler refers to the dialog by
// reference, which holds because the button sits inside it.
Gtk::Dialog& withCloseButton(Gtk::Dialog& dialog, Gtk::Button& close, const std::string& title) {
  close.set_halign(Gtk::ALIGN_END);
  close.set_hexpand(true);
  close.signal_clicked().connect([&dialog] { dialog.response(Gtk::RESPONSE_CLOSE); });
  dialog.get_accessible()->set_name(title);
  return dialog;
}

}  // namespace

Gtk::Dialog& openQrDialog(std::function<std::string()> fileName, const std::string& text,
                          const std::string& title) {
  auto* field = Gtk::make_managed<QrWithPasswordField>(text, std::move(fileName));
  auto* close = closeButton();
  Gtk::Dialog& dialog = openBaseDialog({titleLabel(title), field, close});
  // Focus goes to the password entry, so typing can start at once.
  field->passwordField().entry().grab_focus();
  return withCloseButton(dialog, *close, title);
}

Gtk::Dialog& openDecryptDialog(const std::string& text,
                               std::function<void(const std::string&)> onKey,
                               const std::string& title) {
  auto* close = closeButton();
  // The field exists before its dialog, so it reaches the dialog through this holder.
  auto dialog = std::make_shared<Gtk::Dialog*>(nullptr);
  // The holder is still null while the field is built. It is filled by the next statement, before
  // the user can press the apply button that runs this callback.
  auto* field = Gtk::make_managed<DecryptWithPasswordField>(
      text, std::move(onKey), [dialog] { (*dialog)->response(Gtk::RESPONSE_ACCEPT); });
  *dialog = &openBaseDialog({titleLabel(title), field, close});
  field->passwordField().entry().grab_focus();
  return withCloseButton(**dialog, *close, title);
}

}  // namespace zorv
