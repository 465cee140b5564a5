/*
 * Runs the GUI tests once GTK has a display, and exits with 1 when there is none.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "no display: run through scripts/test-session.sh\n");
    return 1;
  }
  // GTK was started through its C function, so gtkmm's own setup is still needed.
  Gtk::Main::init_gtkmm_internals();
  return RUN_ALL_TESTS();
}
