/*
 * Shows a popover of entries for the open drop and passes the chosen one to openSheet_ as a
 * factory. The sheet's widget is made when that factory is called, not when the menu opens.
 */
#include "ui/screens/drop/list_menu_button.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <utility>

#include "app/frame_layout.h"
#include "app/translations.h"
#include "ui/frame/ui_context.h"
#include "ui/screens/drop/drop_helper_screen.h"
#include "ui/sheets/set_doc_flows_modal.h"
#include "ui/sheets/set_read_in_modal.h"

namespace zorv {

// The base class is built before openSheet_ and menu_, so the callback given to it must not run
// until construction is over.
ListMenuButton::ListMenuButton(OpenSheet openSheet)
    : AppBarButton(Options{.icon = "view-list-symbolic",
                           .onPressed = [this] { showMenu(); },
                           .tooltip = tr("drop.edit.listMenu")}),
      openSheet_(std::move(openSheet)) {
  menu_.set_relative_to(*this);
  menu_.set_position(Gtk::POS_BOTTOM);
}

void ListMenuButton::showMenu() {
  // A popover holds a single child, so the old entries go before new ones are added. Building them
  // on each opening lets the menu follow the window width and panel setting of that moment.
  if (Gtk::Widget* old = menu_.get_child())
    gtk_widget_destroy(old->gobj());
  auto* entries = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  entries->set_border_width(4);
  addEntry(*entries, "drop.toggle.flows", [] { return Gtk::make_managed<SetDocFlowsModal>(); });
  addEntry(*entries, "drop.toggle.readIn", [] { return Gtk::make_managed<SetReadInModal>(); });
  // On a wide window with two panels the helper is already beside the editor.
  const bool helperShown = appWindow().get_width() >= kTwoPanelMinWindowWidth &&
                           appSettingsCubit().state().twoPanelEnabled;
  if (!helperShown) {
    addEntry(*entries, "app.drawer.dropHelper",
             [] { return Gtk::make_managed<DropHelperScreen>(true, true); });
  }
  menu_.add(*entries);
  entries->show_all();
  menu_.popup();
}

void ListMenuButton::addEntry(Gtk::Box& entries, const char* key,
                              std::function<Gtk::Widget*()> makeContent) {
  auto* entry = Gtk::make_managed<Gtk::Button>();
  auto* label = Gtk::make_managed<Gtk::Label>(tr(key));
  label->set_xalign(0);
  entry->add(*label);
  entry->set_relief(Gtk::RELIEF_NONE);
  entry->get_accessible()->set_name(tr(key));
  entry->signal_clicked().connect([this, makeContent = std::move(makeContent)] {
    // A popover is modal by default and holds the input, so it is closed before the sheet opens.
    // The factory is passed on as a copy and the entry keeps its own.
    menu_.popdown();
    openSheet_(makeContent);
  });
  entries.pack_start(*entry, Gtk::PACK_SHRINK);
}

}  // namespace zorv
