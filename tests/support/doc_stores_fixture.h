/*
 * Gives tests a ready pair of drop and flow stores, opened while the fixture is being built.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"
#include "support/temp_dir.h"

namespace zorv::testing {

// The drop and flow stores, encrypted in a temporary folder, on a manual scheduler.
class DocStoresFixture : public ::testing::Test {
 protected:
  void putDrop(const DropDoc& drop) { blockOn(drops_->put(drop.id, drop)); }

  // The order is needed: both stores are opened in their initialisers, which use the folder and
  // keys above, and they are destroyed before them.
  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
  TempDir dir_;
  MemorySecretStore secrets_;
  KeyStorage keys_{secrets_};
  std::unique_ptr<Store<DropDoc>> drops_ = blockOn(initStore<DropDoc>(dir_.path(), keys_, "drops"));
  std::unique_ptr<Store<FlowDoc>> flows_ = blockOn(initStore<FlowDoc>(dir_.path(), keys_, "flows"));
};

}  // namespace zorv::testing
