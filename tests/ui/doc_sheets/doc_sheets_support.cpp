/*
 * Starts the app's services over a temporary folder and gives the sheet tests short ways to store
 * drops, read them back and press buttons. Store calls are asynchronous and are waited for with
 * blockOn, so a helper returns after its work is done. Drops go straight into the store, which is
 * why areas and tags have to be collected in a separate step.
 */
#include "ui/doc_sheets/doc_sheets_support.h"

#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <memory>
#include <stdexcept>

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

// The list of top-level windows includes hidden ones, so visibility is checked before the name.
// The first match is returned.
Gtk::Window& dialogNamed(const std::string& name) {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->get_visible() && window->get_accessible()->get_name() == name)
      return *window;
  }
  throw std::runtime_error("no dialog named " + name);
}

// Waits for the start to finish, so stores and services are ready when a test body begins. Secrets
// are kept in memory.
DocSheetsTest::DocSheetsTest() {
  blockOn(startApp(AppEnvironment{.dataDir = data_.path(),
                                  .secretStore = std::make_shared<MemorySecretStore>()}));
}

DropDoc DocSheetsTest::addDrop(const DropDoc::Changes& changes, DropType type) {
  // The changes are laid over the new drop, so an area given in them replaces "work".
  DropDoc drop = initNewDrop("work", type).copyWith(changes);
  blockOn(getStore<DropDoc>().put(drop.id, drop));
  return drop;
}

std::optional<DropDoc> DocSheetsTest::stored(const std::string& id) {
  return blockOn(getStore<DropDoc>().get(id));
}

// Reads the stores as they are at the time of the call, so add the drops first.
void DocSheetsTest::collectAreaTags() {
  ServiceRegistry& registry = services();
  blockOn(initAreaTags(getStore<DropDoc>(), getStore<FlowDoc>(), registry.get<AreasCubit>(),
                       registry.get<TagsCubit>()));
}

void DocSheetsTest::tap(Gtk::Widget& root, const std::string& name) {
  named<Gtk::Button>(root, name).clicked();
  pumpEvents();
}

}  // namespace zorv::testing
