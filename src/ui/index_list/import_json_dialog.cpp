/*
 * Builds a dialog with a text area for pasted JSON and wires its two buttons. The import button
 * parses the text, then either reports the error and leaves the dialog as it is, or answers the
 * dialog and hands the entries to the callback. The caller gets the dialog back already opened.
 */
#include "ui/index_list/import_json_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <string>
#include <utility>

#include "app/translations.h"
#include "structured/index_list_model.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/dialogs.h"

namespace zorv {

namespace {

constexpr int kPasteLines = 10;

}  // namespace

Gtk::Dialog& importJsonDialog(std::function<void(std::vector<Json>)> onImported) {
  auto* title = Gtk::make_managed<Gtk::Label>(tr("doc.importFileDialog.title"));
  title->set_xalign(0);
  title->get_style_context()->add_class("dialog-title");
  auto* text = Gtk::make_managed<Gtk::Label>(tr("doc.importFileDialog.label"));
  text->set_xalign(0);
  text->set_line_wrap(true);

  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  auto* view = Gtk::make_managed<Gtk::TextView>();
  view->set_wrap_mode(Gtk::WRAP_CHAR);
  view->set_monospace(true);
  view->get_accessible()->set_name(tr("doc.importFileDialog.label"));
  scroller->add(*view);
  scroller->set_shadow_type(Gtk::SHADOW_IN);
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  // The height of a sample character in the view's own font gives the line height, so the area
  // follows the font: at 18 px a line it asks for 180 px.
  const int lineHeight = view->create_pango_layout("0")->get_pixel_logical_extents().get_height();
  scroller->set_size_request(-1, lineHeight * kPasteLines);
  auto* hint = Gtk::make_managed<Gtk::Label>("Вставьте JSON массив...");
  hint->set_halign(Gtk::ALIGN_START);
  hint->set_valign(Gtk::ALIGN_START);
  hint->set_margin_start(4);
  hint->get_style_context()->add_class("dim-label");
  overlay->add(*scroller);
  overlay->add_overlay(*hint);
  // The hint lies on top of the text view and would otherwise catch clicks meant for it.
  overlay->set_overlay_pass_through(*hint, true);
  overlay->set_hexpand(true);
  auto buffer = view->get_buffer();
  buffer->signal_changed().connect([buffer, hint] { hint->set_visible(buffer->size() == 0); });

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* close = Gtk::make_managed<Gtk::Button>(tr("app.ux.closeLabel"));
  auto* import = Gtk::make_managed<Gtk::Button>(tr("doc.importData"));
  import->get_style_context()->add_class("suggested-action");
  buttons->pack_start(*close, Gtk::PACK_SHRINK);
  buttons->pack_start(*import, Gtk::PACK_SHRINK);

  Gtk::Dialog& dialog = openBaseDialog({title, text, overlay, buttons});
  // Set after openBaseDialog has placed the widgets, so these values win over an alignment given
  // to them there. The text area fills the width and the buttons keep to the end.
  overlay->set_halign(Gtk::ALIGN_FILL);
  buttons->set_halign(Gtk::ALIGN_END);
  buttons->set_hexpand(true);
  dialog.get_accessible()->set_name(tr("doc.importFileDialog.title"));
  close->signal_clicked().connect([&dialog] { dialog.response(Gtk::RESPONSE_CLOSE); });
  import->signal_clicked().connect([&dialog, buffer, onImported = std::move(onImported)] {
    ImportResult result = parseImportJson(buffer->get_text().raw());
  if (!result.ok()) {
    // Only "doc.importError" takes a parameter, the reason, which is itself a translation key and
    // is translated first. Other error keys are shown without parameters.
    const TrParams params =
        result.errorKey == "doc.importError" ? TrParams{{"error", tr(result.reason)}} : TrParams{};
    AppMessenger::pushKey(result.errorKey, params);
    return;
  }
  // Counted before the entries are moved into the callback, as the vector's size cannot be relied
  // on afterwards.
  const std::size_t count = result.entries.size();
  dialog.response(Gtk::RESPONSE_ACCEPT);
  if (onImported)
    onImported(std::move(result.entries));
  AppMessenger::pushKey("doc.importSuccess", {{"count", std::to_string(count)}});
});
view->grab_focus();
return dialog;
}  // namespace zorv

}  // namespace zorv
