#include <glib.h>

#include "launcher/my_application.h"
#include "runtime/worker_threads.h"

int main(int argc, char** argv) {
  // Declared first, so blocking work still running at quit ends before globals are torn down.
  const zorv::JoinWorkersAtExit workers;
  // Set before GTK starts: it names the window class and the accessible application.
  g_set_prgname("zorvapp");
  const Glib::RefPtr<zorv::MyApplication> app = zorv::MyApplication::create();
  return app->run(argc, argv);
}
