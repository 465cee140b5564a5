#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/overlay.h>

#include "ui/doc_list/doc_list_app_bar.h"
#include "ui/screens/flow/flow_list_body.h"

namespace zorv {

// The flow list: the list bar, the flows the filter selects and the button that starts a new
// flow. Ctrl+N starts one too.
class FlowListScreen : public Gtk::Box {
 public:
  FlowListScreen();
  ~FlowListScreen() override;

 private:
  bool onKeyPress(GdkEventKey* event);

  Gtk::Box top_{Gtk::ORIENTATION_HORIZONTAL};
  DocListAppBar appBar_{DocType::flow};
  Gtk::Overlay bodyOverlay_;
  FlowListBody body_;
  Gtk::Button addButton_;
  Gtk::Image addIcon_;
  sigc::connection keys_;
};

}  // namespace zorv
