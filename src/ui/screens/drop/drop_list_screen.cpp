/*
 * Builds the home page as one overlay: a column with the bar and the list at the bottom, the
 * dimming scrim over it and the sliding drawer on top. The menu button opens the drawer; a press
 * on the scrim, Escape, Ctrl+F or the drawer's own callback closes it, and scrim and drawer change
 * together. Keys come from the app window rather than from this widget, so the handler checks
 * first that the page is on screen.
 */
#include "ui/screens/drop/drop_list_screen.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>

#include <cmath>
#include <string>

#include "app/translations.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "ui/frame/app_shell.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/drop/drop_list_drawer.h"
#include "ui/widgets/focus_order.h"

namespace zorv {

namespace {

constexpr int kAddButtonMargin = 16;

// Built on first use and then kept, so screens built later share one provider instead of parsing
// the rule again.
const Glib::RefPtr<Gtk::CssProvider>& scrimStyle() {
  static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto css = Gtk::CssProvider::create();
    css->load_from_data(".drawer-scrim { background-color: rgba(0, 0, 0, 0.32); }");
    return css;
  }();
  return provider;
}

}  // namespace

DropListScreen::DropListScreen() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  logDebug("---------- build DropListScreen ----------");
  const std::string menuName = tr("app.drawer.open");
  menuIcon_.set_from_icon_name("open-menu-symbolic", Gtk::ICON_SIZE_BUTTON);
  menuIcon_.set_pixel_size(static_cast<int>(std::lround(useCommonTextSizes().iconSize)));
  menuButton_.add(menuIcon_);
  menuButton_.set_relief(Gtk::RELIEF_NONE);
  menuButton_.set_valign(Gtk::ALIGN_CENTER);
  menuButton_.set_tooltip_text(menuName);
  menuButton_.get_accessible()->set_name(menuName);
  menuButton_.signal_clicked().connect(sigc::mem_fun(*this, &DropListScreen::openDrawer));
  top_.pack_start(menuButton_, Gtk::PACK_SHRINK);
  top_.pack_start(appBar_, Gtk::PACK_EXPAND_WIDGET);

  addButton_.set_halign(Gtk::ALIGN_END);
  addButton_.set_valign(Gtk::ALIGN_END);
  addButton_.set_margin_end(kAddButtonMargin);
  addButton_.set_margin_bottom(kAddButtonMargin);
  bodyOverlay_.add(body_);
  bodyOverlay_.add_overlay(addButton_);
  column_.pack_start(top_, Gtk::PACK_SHRINK);
  column_.pack_start(bodyOverlay_, Gtk::PACK_EXPAND_WIDGET);

  scrim_.get_style_context()->add_class("drawer-scrim");
  scrim_.get_style_context()->add_provider(scrimStyle(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The show_all at the end of the constructor would otherwise show the scrim over a closed
  // drawer.
  scrim_.set_no_show_all(true);
  scrim_.signal_button_press_event().connect([this](GdkEventButton*) {
    closeDrawer();
    return true;
  });
  drawer_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_RIGHT);
  drawer_.set_halign(Gtk::ALIGN_START);
  drawer_.set_valign(Gtk::ALIGN_FILL);
  overlay_.add(column_);
  overlay_.add_overlay(scrim_);
  overlay_.add_overlay(drawer_);
  pack_start(overlay_, Gtk::PACK_EXPAND_WIDGET);

  // Closing the search hands the focus to the list; if focusFirstShown reports false, the add
  // button takes it.
  appBar_.signalSearchClosed().connect([this] {
    if (!body_.focusFirstShown())
      addButton_.grab_focus();
  });
  // The false connects ahead of the window's default handler, so the shortcuts are seen before the
  // focused widget gets the key.
  keys_ = appWindow().signal_key_press_event().connect(
      sigc::mem_fun(*this, &DropListScreen::onKeyPress), false);
  show_all();
}

DropListScreen::~DropListScreen() {
  // Cut while the members still exist, because the handler reads drawer_ and appBar_.
  keys_.disconnect();
}

void DropListScreen::openDrawer() {
  // A drawer is built for each opening, so it shows the current filter and starts closed.
  if (Gtk::Widget* old = drawer_.get_child())
    gtk_widget_destroy(GTK_WIDGET(old->gobj()));
  auto* drawer = Gtk::make_managed<DropListDrawer>([this] { closeDrawer(); });
  drawer_.add(*drawer);
  drawer->show_all();
  scrim_.show();
  drawer_.set_reveal_child(true);
  // Comes after show_all, since GTK moves no focus into widgets that are not visible.
  drawer->child_focus(Gtk::DIR_TAB_FORWARD);
}

void DropListScreen::closeDrawer() {
  // Keyboard focus must not stay behind in the hidden drawer.
  if (drawer_.get_focus_child())
    menuButton_.grab_focus();
  // Ctrl+F also gets here with the drawer already closed; these calls then change nothing.
  drawer_.set_reveal_child(false);
  scrim_.hide();
}

bool DropListScreen::onKeyPress(GdkEventKey* event) {
  // Pages of other routes lie above this one: only the page on screen takes the keys.
  if (!get_mapped() || appShell().sheetOpen())
    return false;
  // With the drawer closed, Escape is passed on for others to handle.
  if (event->keyval == GDK_KEY_Escape && drawer_.get_reveal_child()) {
    closeDrawer();
    return true;
  }
  // The mask drops lock states such as Caps Lock, and the comparison asks for Control alone, so
  // Ctrl+Shift+N is passed on.
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers != GDK_CONTROL_MASK)
    return false;
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (key == GDK_KEY_n) {
    Navigate().toDropNew(DropType::text);
    return true;
  }
  if (key == GDK_KEY_f) {
    closeDrawer();
    appBar_.focusSearch();
    return true;
  }
  return false;
}

bool DropListScreen::on_focus(Gtk::DirectionType direction) {
  // Tab and Shift+Tab follow the page's own order; arrow keys keep the default of the box.
  if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD)
    return Gtk::Box::on_focus(direction);
  // GTK orders by position, and the floating add button, in a window of its own, counts as
  // standing at the top.
  return moveFocusInOrder({&drawer_, &top_, &body_, &addButton_}, direction);
}

void DropListScreen::on_map() {
  Gtk::Box::on_map();
  // Once the page that covered this one is gone, which held the focus.
  Glib::signal_idle().connect_once([this, life = std::weak_ptr<bool>(life_)] {
    // The page may be destroyed or covered again before the idle call runs. The life check must
    // come first, as get_mapped already needs the object.
    if (life.expired() || !get_mapped())
      return;
    const std::string& id = services().get<DropEditCubit>().latest().id;
    if (!id.empty())
      body_.focusDrop(id);
  });
}

}  // namespace zorv
