#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/entry.h>

#include <functional>
#include <string>

namespace zorv {

// The one-line title of the drop being edited; larger while it has the focus.
class DropTitleField : public Gtk::Entry {
 public:
  using Changed = std::function<void(const std::string& title)>;

  // `onChanged` hears what the user types, never what setTitle puts in.
  DropTitleField(const std::string& title, double fontScale, Changed onChanged);

  void setTitle(const std::string& title);
  void setFontScale(double fontScale);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void applyFont();

  Changed onChanged_;
  double fontScale_;
  bool filling_ = false;
  Glib::RefPtr<Gtk::CssProvider> css_;
};

}  // namespace zorv
