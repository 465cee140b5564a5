#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>

#include "runtime/subscription.h"

namespace zorv {

// The language row of the settings: shows the current language and opens the language sheet.
class SelectLangTile : public Gtk::Button {
 public:
  SelectLangTile();

 protected:
  void on_clicked() override;

 private:
  void showLang(const std::string& lang);

  std::string lang_;
  Gtk::Box box_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Image icon_;
  Gtk::Label label_;
  Subscription settings_;
};

}  // namespace zorv
