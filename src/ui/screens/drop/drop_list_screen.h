#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/overlay.h>
#include <gtkmm/revealer.h>

#include <memory>

#include "ui/doc_list/doc_list_app_bar.h"
#include "ui/screens/drop/add_drop_button.h"
#include "ui/screens/drop/drop_list_body.h"

namespace zorv {

// The home screen: the list bar, the drops the filter selects, the add button and the side
// drawer. Ctrl+N starts a text drop, Ctrl+F opens the search. Tab leads through the bar and the
// list to the add button. Shown again after a drop was open, the keyboard focus goes to that
// drop's row.
class DropListScreen : public Gtk::Box {
 public:
  DropListScreen();
  ~DropListScreen() override;

 private:
  void openDrawer();
  void closeDrawer();
  bool onKeyPress(GdkEventKey* event);
  void on_map() override;
  bool on_focus(Gtk::DirectionType direction) override;

  Gtk::Overlay overlay_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box top_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button menuButton_;
  Gtk::Image menuIcon_;
  DocListAppBar appBar_{DocType::drop};
  Gtk::Overlay bodyOverlay_;
  DropListBody body_;
  AddDropButton addButton_;
  Gtk::EventBox scrim_;
  Gtk::Revealer drawer_;
  sigc::connection keys_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace zorv
