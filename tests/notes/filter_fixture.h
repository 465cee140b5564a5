#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "notes/doc_filter_cubit.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "storage/areas_cubit.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/settings_box.h"
#include "support/temp_dir.h"

namespace zorv::testing {

// Plain-text databases in a temporary folder, on a manual scheduler, and a document filter set
// to the area "work" of the areas "work" and "home".
class FilterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    areas_.setList({"work", "home"});
    filter_ = std::make_unique<DocFilterCubit>(*box_, areas_);
    filter_->setArea("work");
  }
  std::unique_ptr<Database> open(const std::string& store) {
    return Database::open(dir_ / ("zorvapp_" + store + ".db"), std::make_shared<PlainLineCodec>(),
                          {store});
  }

  ManualScheduler scheduler_;
  ScopedScheduler scoped_{scheduler_};
  TempDir dir_;
  std::unique_ptr<SettingsBox> box_ =
      SettingsBox::open(dir_ / "zorvapp_app.db", std::make_shared<PlainLineCodec>());
  AreasCubit areas_{*box_};
  std::unique_ptr<DocFilterCubit> filter_;
};

}  // namespace zorv::testing
