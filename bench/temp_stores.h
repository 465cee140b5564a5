#pragma once

// The drops and flows stores in a fresh folder under /tmp, with their keys in memory; the folder
// goes at the end.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "runtime/main_loop.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"

namespace zorv::bench {

struct TempStores {
  std::filesystem::path dir;
  MemorySecretStore secrets;
  KeyStorage keys{secrets};
  std::unique_ptr<Store<DropDoc>> drops;
  std::unique_ptr<Store<FlowDoc>> flows;

  // `name` goes into the folder's name, to tell whose folder is left after a crash.
  explicit TempStores(const std::string& name) {
    std::string pattern = "/tmp/zorv-" + name + "-XXXXXX";
    dir = ::mkdtemp(pattern.data());
    drops = blockOn(initStore<DropDoc>(dir, keys, "drops"));
    flows = blockOn(initStore<FlowDoc>(dir, keys, "flows"));
  }
  ~TempStores() {
    drops.reset();
    flows.reset();
    std::filesystem::remove_all(dir);
  }
  TempStores(const TempStores&) = delete;
  TempStores& operator=(const TempStores&) = delete;
};

}  // namespace zorv::bench
