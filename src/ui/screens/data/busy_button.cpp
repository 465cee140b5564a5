#include "ui/screens/data/busy_button.h"

namespace zorv {

BusyButton::BusyButton(const std::string& icon, const std::string& text) {
  icon_.set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  label_.set_text(text);
  label_.set_xalign(0);
  spinner_.set_no_show_all(true);
  box_.pack_start(icon_, Gtk::PACK_SHRINK);
  box_.pack_start(spinner_, Gtk::PACK_SHRINK);
  box_.pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
  add(box_);
  // Shown here, so that the button's content appears also where the button itself is kept out
  // of a container's show_all (shown only when it applies).
  box_.show_all();
  set_relief(Gtk::RELIEF_NONE);
  get_accessible()->set_name(text);
}

void BusyButton::setBusy(bool busy) {
  busy_ = busy;
  set_sensitive(!busy);
  icon_.set_visible(!busy);
  spinner_.set_visible(busy);
  if (busy)
    spinner_.start();
  else
    spinner_.stop();
}

}  // namespace zorv
