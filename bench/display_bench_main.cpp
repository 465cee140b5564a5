// The main of the benchmarks that build real widgets: GTK needs a display, so they run inside
// scripts/test-session.sh.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cstdio>

#include "app/assets_dir.h"
#include "app/translations.h"

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s needs a display: run it through scripts/test-session.sh\n",
                 g_get_prgname());
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  zorv::setCurrentTranslations(zorv::Translations::load(zorv::assetsDir() / "i18n", "en", "en"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
