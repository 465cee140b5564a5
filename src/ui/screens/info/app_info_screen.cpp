/*
 * Shows the application window's size as text and follows it while the window is resized. The
 * constructor builds the rows and fills the size in once; after that the window's allocation
 * signal calls showWindowSize again.
 */
#include "ui/screens/info/app_info_screen.h"

#include <gtkmm/image.h>
#include <sigc++/adaptors/track_obj.h>

#include <string>

#include "runtime/logger.h"
#include "ui/frame/ui_context.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {

namespace {

// The label comes from the caller, so it can be a member whose text changes later or a managed one
// that belongs to the row. The returned row is managed and has to be packed into a container.
Gtk::Box* infoRow(const char* icon, Gtk::Label& label) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  label.set_xalign(0);
  row->set_margin_start(12);
  row->set_margin_end(12);
  row->set_margin_top(8);
  row->set_margin_bottom(8);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  row->pack_start(label, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

}  // namespace

AppInfoScreen::AppInfoScreen() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  logDebug("---------- build AppInfoScreen ----------");
  pack_start(*Gtk::make_managed<BaseAppBar>(BaseAppBar::Options{
                 .leading = BaseAppBar::backButton(), .title = "info.app.title", .isKey = true}),
             Gtk::PACK_SHRINK);
  pack_start(*infoRow("view-fullscreen-symbolic", screenSize_), Gtk::PACK_SHRINK);
  pack_start(*infoRow("computer-symbolic", *Gtk::make_managed<Gtk::Label>("Info")),
             Gtk::PACK_SHRINK);
  showWindowSize();
  // The window can outlive this screen. track_obj ties the lambda to the screen, so the connection
  // ends with it; a bare lambda would go on using a destroyed object.
  appWindow().signal_size_allocate().connect(
      sigc::track_obj([this](Gtk::Allocation&) { showWindowSize(); }, *this));
  show_all();
}

void AppInfoScreen::showWindowSize() {
  const Gtk::Window& window = appWindow();
  // A window of 800 by 600 gives "Screen size 800x600".
  screenSize_.set_text("Screen size " + std::to_string(window.get_width()) + "x" +
                       std::to_string(window.get_height()));
}

}  // namespace zorv
