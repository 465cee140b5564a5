/*
 * Lays out the flow list page: a top row with back button and list bar, and below it the list with
 * a round add button floating over it. The button and the Ctrl+N handler both lead to the new-flow
 * route. The key handler sits on the application window, so it works wherever the focus is, and
 * the destructor takes it off again.
 */
#include "ui/screens/flow/flow_list_screen.h"

#include <cmath>
#include <string>

#include "app/translations.h"
#include "runtime/logger.h"
#include "ui/frame/app_shell.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/navigate.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {

namespace {
constexpr int kAddButtonMargin = 16;
}  // namespace

FlowListScreen::FlowListScreen() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  logDebug("---------- build FlowListScreen ----------");
  top_.pack_start(*BaseAppBar::backButton(), Gtk::PACK_SHRINK);
  top_.pack_start(appBar_, Gtk::PACK_EXPAND_WIDGET);

  const std::string name = tr("flow.add.label");
  addButton_.set_tooltip_text(name);
  addButton_.get_accessible()->set_name(name);
  addButton_.get_style_context()->add_class("circular");
  addButton_.get_style_context()->add_class("suggested-action");
  addIcon_.set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_DIALOG);
  // The pixel size overrides the named icon size given above, so the icon follows the app's text
  // size; it must be a whole number, hence the rounding.
  addIcon_.set_pixel_size(static_cast<int>(std::lround(useCommonTextSizes().byRatio(2))));
  addButton_.add(addIcon_);
  addButton_.set_halign(Gtk::ALIGN_END);
  addButton_.set_valign(Gtk::ALIGN_END);
  addButton_.set_margin_end(kAddButtonMargin);
  addButton_.set_margin_bottom(kAddButtonMargin);
  addButton_.signal_clicked().connect([] { Navigate().toFlowNew(); });

  bodyOverlay_.add(body_);
  bodyOverlay_.add_overlay(addButton_);
  pack_start(top_, Gtk::PACK_SHRINK);
  pack_start(bodyOverlay_, Gtk::PACK_EXPAND_WIDGET);
  // The false puts the handler ahead of the window's own key handling, so the shortcut is seen
  // before the focused widget gets the key.
  keys_ = appWindow().signal_key_press_event().connect(
      sigc::mem_fun(*this, &FlowListScreen::onKeyPress), false);
  show_all();
}

FlowListScreen::~FlowListScreen() {
  keys_.disconnect();
}

bool FlowListScreen::onKeyPress(GdkEventKey* event) {
  // The window also sends keys while this screen is hidden or covered by a sheet; those must not
  // start a new flow.
  if (!get_mapped() || appShell().sheetOpen())
    return false;
  // The mask drops Caps Lock and Num Lock, and lowering the key value accepts N typed with Caps
  // Lock. Ctrl+Shift+N does not match, since the modifiers must be Ctrl alone.
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers == GDK_CONTROL_MASK && gdk_keyval_to_lower(event->keyval) == GDK_KEY_n) {
    Navigate().toFlowNew();
    return true;
  }
  return false;
}

}  // namespace zorv
