/*
 * Builds modal dialogs in layers: actionAcceptDialog adds a confirming button to openInfoDialog,
 * which adds texts and a button row to openBaseDialog. The open dialogs are owned by a static
 * list, and callers get plain references. A response hides the dialog, hiding schedules an idle
 * call, and that call removes it from the list and so deletes it. A returned reference is
 * therefore valid only until the main loop runs after the hide.
 */
#include "ui/navigate/dialogs.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <list>
#include <memory>

#include "app/frame_layout.h"
#include "app/translations.h"
#include "ui/frame/ui_context.h"

namespace zorv {

namespace {

// Open dialogs; each is dropped once it has been hidden and its handlers have returned.
std::list<std::unique_ptr<Gtk::Dialog>>& openDialogs() {
  static std::list<std::unique_ptr<Gtk::Dialog>> dialogs;
  return dialogs;
}

// Erasing the list entry deletes the dialog; a pointer no longer in the list changes nothing.
void dropDialog(Gtk::Dialog* dialog) {
  openDialogs().remove_if([dialog](const auto& open) { return open.get() == dialog; });
}

Gtk::Dialog& newDialog() {
  auto& dialogs = openDialogs();
  dialogs.push_back(std::make_unique<Gtk::Dialog>());
  Gtk::Dialog* dialog = dialogs.back().get();
  // Without a main window the dialog gets no parent, and windowWidth gives 0 for the metrics.
  if (uiContext().window != nullptr)
    dialog->set_transient_for(appWindow());
  dialog->set_modal(true);
  dialog->set_decorated(false);
  dialog->set_resizable(false);
  dialog->get_style_context()->add_class("base-dialog");
  dialog->signal_response().connect([dialog](int) { dialog->hide(); });
  // The hide signal is emitted by the dialog itself, so deleting it right here would destroy the
  // object in the middle of its own emission.
  dialog->signal_hide().connect(
      [dialog] { Glib::signal_idle().connect_once([dialog] { dropDialog(dialog); }); });
  return *dialog;
}

double windowWidth() {
  return uiContext().window != nullptr ? appWindow().get_width() : 0;
}

}  // namespace

Gtk::Dialog& openBaseDialog(const std::vector<Gtk::Widget*>& children) {
  Gtk::Dialog& dialog = newDialog();
  const DialogMetrics metrics = dialogMetrics(windowWidth());
  auto* area = dialog.get_content_area();
  area->set_spacing(0);
  area->set_border_width(0);
  area->set_margin_top(static_cast<int>(metrics.padding));
  area->set_margin_bottom(static_cast<int>(metrics.padding));
  area->set_margin_start(static_cast<int>(metrics.padding));
  area->set_margin_end(static_cast<int>(metrics.padding));
  // The height of -1 leaves it to the natural size of the content.
  dialog.set_size_request(static_cast<int>(metrics.width), -1);
  for (Gtk::Widget* child : children) {
    child->set_halign(Gtk::ALIGN_START);
    area->pack_start(*child, Gtk::PACK_SHRINK);
  }
  dialog.show_all();
  return dialog;
}

Gtk::Dialog& openInfoDialog(const std::vector<Gtk::Widget*>& buttons, const std::string& body,
                            const std::string& title) {
  const int gap = static_cast<int>(dialogMetrics(windowWidth()).marginY);
  auto* titleLabel = Gtk::make_managed<Gtk::Label>();
  titleLabel->set_text(title);
  titleLabel->get_style_context()->add_class("dialog-title");
  titleLabel->set_line_wrap(true);
  titleLabel->set_xalign(0);
  auto* bodyLabel = Gtk::make_managed<Gtk::Label>(body);
  bodyLabel->set_line_wrap(true);
  bodyLabel->set_xalign(0);
  bodyLabel->set_selectable(true);
  bodyLabel->set_margin_top(gap);
  bodyLabel->set_margin_bottom(gap);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, gap);
  for (Gtk::Widget* button : buttons)
    row->pack_start(*button, Gtk::PACK_SHRINK);
  auto* close = Gtk::make_managed<Gtk::Button>(tr("app.ux.closeLabel"));
  row->pack_start(*close, Gtk::PACK_SHRINK);
  Gtk::Dialog& dialog = openBaseDialog({titleLabel, bodyLabel, row});
  // This has to follow openBaseDialog, which sets every child to start alignment and would undo an
  // earlier setting.
  row->set_halign(Gtk::ALIGN_END);
  row->set_hexpand(true);
  dialog.get_accessible()->set_name(title);
  close->signal_clicked().connect([&dialog] { dialog.response(Gtk::RESPONSE_CLOSE); });
  close->grab_focus();
  return dialog;
}

Gtk::Dialog& actionAcceptDialog(std::function<void()> action, const std::string& keyPrefix,
                                const std::string& iconName) {
  auto* accept = Gtk::make_managed<Gtk::Button>(tr(keyPrefix + ".buttonLabel"));
  accept->get_style_context()->add_class("destructive-action");
  // An empty icon name leaves a button with text only.
  if (!iconName.empty()) {
    accept->set_image_from_icon_name(iconName);
    // GTK may otherwise hide the image of a button that also has a label.
    accept->set_always_show_image(true);
  }
  Gtk::Dialog& dialog = openInfoDialog({accept}, tr(keyPrefix + ".body"), tr(keyPrefix + ".title"));
  // The dialog is hidden before the action runs, so the action can open another one. The deletion
  // waits for the main loop, which keeps this handler alive meanwhile. The action is called
  // unchecked and must not be empty.
  accept->signal_clicked().connect([&dialog, action = std::move(action)] {
    dialog.response(Gtk::RESPONSE_ACCEPT);
    action();
  });
  return dialog;
}

}  // namespace zorv
