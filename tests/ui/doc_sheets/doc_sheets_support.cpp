#include "ui/doc_sheets/doc_sheets_support.h"

#include <gdk/gdk.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/app_start.h"
#include "notes/init_new_doc.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/areas_cubit.h"
#include "storage/init_area_tags.h"
#include "storage/memory_secret_store.h"
#include "storage/store_lookup.h"
#include "storage/tags_cubit.h"

namespace zorv::testing {

void pumpFor(std::chrono::milliseconds duration) {
  const gint64 end = g_get_monotonic_time() + duration.count() * 1000;
  while (g_get_monotonic_time() < end)
    pumpEvents();
}

void pressOn(Gtk::Widget& widget, unsigned button, std::chrono::milliseconds hold) {
  Gtk::Widget* top = widget.get_toplevel();
  int x = 0;
  int y = 0;
  widget.translate_coordinates(*top, widget.get_allocated_width() / 2,
                               widget.get_allocated_height() / 2, x, y);
  GdkWindow* window = top->get_window()->gobj();
  gdk_test_simulate_button(window, x, y, button, GdkModifierType(0), GDK_BUTTON_PRESS);
  pumpFor(hold);
  gdk_test_simulate_button(window, x, y, button, GdkModifierType(0), GDK_BUTTON_RELEASE);
  pumpEvents();
}

DocSheetsTest::DocSheetsTest() {
  blockOn(startApp(AppEnvironment{.dataDir = data_.path(),
                                  .secretStore = std::make_shared<MemorySecretStore>()}));
}

DropDoc DocSheetsTest::addDrop(const DropDoc::Changes& changes, DropType type) {
  DropDoc drop = initNewDrop("work", type).copyWith(changes);
  blockOn(getStore<DropDoc>().put(drop.id, drop));
  return drop;
}

std::optional<DropDoc> DocSheetsTest::stored(const std::string& id) {
  return blockOn(getStore<DropDoc>().get(id));
}

void DocSheetsTest::collectAreaTags() {
  ServiceRegistry& registry = services();
  blockOn(initAreaTags(getStore<DropDoc>(), getStore<FlowDoc>(), registry.get<AreasCubit>(),
                       registry.get<TagsCubit>()));
}

}  // namespace zorv::testing
