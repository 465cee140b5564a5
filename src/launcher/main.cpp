#include <glib.h>

#include "launcher/my_application.h"

int main(int argc, char** argv) {
  // Set before GTK starts: it names the window class and the accessible application.
  g_set_prgname("zorvapp");
  const Glib::RefPtr<zorv::MyApplication> app = zorv::MyApplication::create();
  return app->run(argc, argv);
}
