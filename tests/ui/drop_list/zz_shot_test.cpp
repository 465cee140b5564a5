/*
 * Renders the drop list with four sample drops in a 900 by 600 window and saves it as PNG files,
 * first as a list, then after a click on the button "Open the menu". The drops and the filter are
 * set before the screen is shown. Nothing here asserts a result; the pictures are the output.
 */
#include <gdkmm/pixbuf.h>
#include "ui/drop_list/drop_list_support.h"
#include "ui/screens/drop/drop_list_screen.h"
#include "ui/screens/drop/drop_text_counts.h"
namespace zorv::testing {
namespace {
TEST_F(DropListTest, Shot) {
  addDrop([](DropDoc& d) { d.title = "Shopping"; d.body = textBody("Milk, bread, eggs and a very long line that should wrap around to the next line and beyond so that we can see ellipsis at the third line of the preview text here and more and more and more text"); d.tags = {"home", "food"}; });
  addDrop([](DropDoc& d) { d.title = "Secret plan"; d.body = textBody("This is a secret and must be blurred"); d.options.blur = true; d.options.readonly = true; });
  addDrop([](DropDoc& d) { d.title = ""; d.body = textBody("No title here"); d.occurredOn = "2024-05-06"; });
  addDrop([](DropDoc& d) { d.title = "List drop"; d.type = DropType::list; });
  filter().setArea("");
  reload();
  showRoot([] { return Gtk::make_managed<DropListScreen>(); });
  resizeWindow(900, 600);
  pumpEvents();
  auto shot = [this](const char* name) {
    // Reads the pixels the window holds right now, so events must be pumped before each call. The
    // name "list" gives /tmp/hd_list.png.
    auto pixbuf = Gdk::Pixbuf::create(window_->get_window(), 0, 0, window_->get_width(), window_->get_height());
    pixbuf->save(std::string("/tmp/hd_") + name + ".png", "png");
  };
  shot("list");
  findNamed<Gtk::Button>(page(), "Open the menu")->clicked();
  for (int i = 0; i < 10; ++i) pumpEvents();
  shot("drawer");
  g_signal_emit_by_name(findNamed<Gtk::Button>(page(), "Open the menu")->gobj(), "clicked");
}
}  // namespace
}  // namespace zorv::testing
