#include "ui/doc_sheets/doc_sheets_support.h"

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
