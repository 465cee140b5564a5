/*
 * Assembles a flat icon button with an overlay, so that a badge can lie on the icon without taking
 * up room of its own. The options are kept in the object because the click and long-press handlers
 * read their callbacks from there later.
 */
#include "ui/widgets/app_bar_button.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <utility>

#include "ui/widgets/long_press.h"

namespace zorv {

AppBarButton::AppBarButton(Options options) : options_(std::move(options)) {
  set_relief(Gtk::RELIEF_NONE);
  get_style_context()->add_class("app-bar-button");
  // The theme's narrow padding of icon buttons: a bar of seven still fits a 360 px window.
  get_style_context()->add_class("image-button");
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(options_.icon, Gtk::ICON_SIZE_BUTTON);
  icon->set_pixel_size(options_.size);
  overlay->add(*icon);
  if (!options_.badgeIcon.empty() || !options_.badgeText.empty()) {
    Gtk::Widget* badge = nullptr;
    // An icon takes precedence: if both badge fields are set, the text is not shown.
    if (!options_.badgeIcon.empty()) {
      auto* image = Gtk::make_managed<Gtk::Image>();
      image->set_from_icon_name(options_.badgeIcon, Gtk::ICON_SIZE_MENU);
      image->set_pixel_size(14);
      badge = image;
    } else {
      badge = Gtk::make_managed<Gtk::Label>(options_.badgeText);
    }
    badge->get_style_context()->add_class("app-bar-badge");
    badge->set_halign(Gtk::ALIGN_END);
    // The badge sits in the end corner, at the top unless badgeLow moves it to the bottom.
    badge->set_valign(options_.badgeLow ? Gtk::ALIGN_END : Gtk::ALIGN_START);
    badge->set_margin_end(3);
    overlay->add_overlay(*badge);
  }
  add(*overlay);
  if (!options_.tooltip.empty()) {
    set_tooltip_text(options_.tooltip);
    get_accessible()->set_name(options_.tooltip);
  }
  // The callback is tested at each click, so a button without onPressed simply does nothing.
  signal_clicked().connect([this] {
    if (options_.onPressed)
      options_.onPressed();
  });
  // The gesture is attached only when there is a callback to run, and the member keeps it alive
  // with the button.
  if (options_.onLongPress)
    longPress_ = onLongPress(*this, [this] { options_.onLongPress(); });
}

}  // namespace zorv
