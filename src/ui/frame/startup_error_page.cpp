/*
 * Turns the exception that ended the start-up into a translated message and shows it on a centred
 * page with a quit button. The page's constructor calls startupErrorText once while it builds the
 * labels, so the text is fixed from then on.
 */
#include "ui/frame/startup_error_page.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/translations.h"
#include "storage/database.h"
#include "storage/secret_store.h"

namespace zorv {

std::string startupErrorText(const std::exception_ptr& error) {
  try {
    // Rethrowing lets the catch clauses choose the text by type, so the pointer must hold an
    // exception. The clauses are tried in order, which is why the general std::exception stands
    // last.
    std::rethrow_exception(error);
  } catch (const SecretStoreError& e) {
    return tr("app.startError.secretStore", {{"reason", e.what()}});
  } catch (const DatabaseError& e) {
    return tr("app.startError.database", {{"reason", e.what()}});
  } catch (const std::exception& e) {
    return tr("app.startError.other", {{"reason", e.what()}});
  }
}

StartupErrorPage::StartupErrorPage(const std::exception_ptr& error)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  get_style_context()->add_class("zorv-root");
  set_border_width(32);
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_CENTER);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("dialog-error-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(64);
  auto* title = Gtk::make_managed<Gtk::Label>(tr("app.startError.title"));
  title->get_style_context()->add_class("error-page-title");
  title->get_accessible()->set_role(Atk::ROLE_HEADING);
  auto* message = Gtk::make_managed<Gtk::Label>(startupErrorText(error));
  message->set_line_wrap(true);
  message->set_max_width_chars(60);
  message->set_selectable(true);
  message->set_justify(Gtk::JUSTIFY_CENTER);
  auto* quit = Gtk::make_managed<Gtk::Button>(tr("app.startError.quit"));
  quit->set_halign(Gtk::ALIGN_CENTER);
  quit->signal_clicked().connect([this] {
    // Looked up at the click, because the page is not yet inside a window while its constructor
    // runs.
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel()))
      window->close();
  });
  pack_start(*icon, Gtk::PACK_SHRINK);
  pack_start(*title, Gtk::PACK_SHRINK);
  pack_start(*message, Gtk::PACK_SHRINK);
  pack_start(*quit, Gtk::PACK_SHRINK);
}

}  // namespace zorv
