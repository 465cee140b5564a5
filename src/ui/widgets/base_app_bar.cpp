/*
 * Lays out a bar in reading order: the leading widget, the title, then the actions in their given
 * order. The title part expands, which pushes the actions to the far end.
 */
#include "ui/widgets/base_app_bar.h"

#include "app/translations.h"
#include "ui/navigate/navigate.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv {

BaseAppBar::BaseAppBar(Options options) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4) {
  get_style_context()->add_class(options.isAlternate ? "app-bar-alternate" : "app-bar");
  set_border_width(4);
  if (options.leading != nullptr)
    pack_start(*options.leading, Gtk::PACK_SHRINK);
  // A title view replaces the label entirely: title and isKey are then ignored and title_ is not
  // packed.
  if (options.titleView != nullptr) {
    options.titleView->set_hexpand(true);
    pack_start(*options.titleView, Gtk::PACK_EXPAND_WIDGET);
  } else {
    title_.set_text(options.isKey ? tr(options.title) : options.title);
    title_.set_xalign(0);
    title_.set_ellipsize(Pango::ELLIPSIZE_END);
    title_.set_hexpand(true);
    title_.get_style_context()->add_class("app-bar-title");
    // Lets assistive technology announce the title as a heading and not as ordinary text.
    title_.get_accessible()->set_role(Atk::ROLE_HEADING);
    pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  }
  // Leading and titleView may be null, but the actions are dereferenced untested, so none of them
  // may be.
  for (Gtk::Widget* action : options.actions)
    pack_start(*action, Gtk::PACK_SHRINK);
}

// Returns a managed button that belongs to no container yet; it can be passed as the leading
// widget.
Gtk::Widget* BaseAppBar::backButton() {
  return Gtk::make_managed<AppBarButton>(
      AppBarButton::Options{.icon = "go-previous-symbolic",
                            .onPressed = [] { Navigate().back(); },
                            .tooltip = tr("app.ux.back")});
}

}  // namespace zorv
