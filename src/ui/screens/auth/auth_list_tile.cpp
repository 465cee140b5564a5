/*
 * A drawer button that mirrors the state of AuthCurrentCubit. The constructor draws the present
 * state and then listens, and each later state replaces the whole content through show(). The long
 * press only clears the cubit; the new look comes back through the listener.
 */
#include "ui/screens/auth/auth_list_tile.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <cmath>
#include <string>
#include <utility>

#include "app/translations.h"
#include "runtime/service_registry.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/auth/auth_options_modal.h"
#include "ui/screens/auth/styled_avatar_base64.h"
#include "ui/widgets/long_press.h"

namespace zorv {

AuthListTile::AuthListTile(std::function<void()> onClose) : onClose_(std::move(onClose)) {
  set_relief(Gtk::RELIEF_NONE);
  signal_clicked().connect([this] {
    onClose_();
    Navigate().toAuth();
  });
  longPress_ = onLongPress(*this, [] { services().get<AuthCurrentCubit>().clear(); });
  AuthCurrentCubit& current = services().get<AuthCurrentCubit>();
  // Drawn directly, so the tile has content without waiting for a change.
  show(current.state());
  current_ = current.listen([this](const AuthCurrentState& state) { show(state); });
}

void AuthListTile::show(const AuthCurrentState& state) {
  // A button holds a single child, so the old row has to go before add() below; on the first call
  // there is none.
  if (get_child() != nullptr)
    remove();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  std::string text;
  if (state.auth) {
    text = authDisplayName(*state.auth);
    box->pack_start(*Gtk::make_managed<StyledAvatarBase64>(state.auth->avatar), Gtk::PACK_SHRINK);
  } else {
    text = tr("app.drawer.auth");
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("view-list-symbolic", Gtk::ICON_SIZE_BUTTON);
    // Rounds to the nearest pixel: 23.6 gives 24, where a plain cast would give 23.
    icon->set_pixel_size(static_cast<int>(std::lround(useCommonTextSizes().iconSize)));
    box->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  add(*box);
  box->show_all();
  // The button has a box instead of a label of its own, so its accessible name is set by hand and
  // follows each state.
  get_accessible()->set_name(text);
}

}  // namespace zorv
