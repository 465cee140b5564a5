#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_disk/fake_google_drive.h"
#include "fake_disk/fake_yandex_disk.h"
#include "runtime/logger.h"
#include "runtime/main_loop.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/store.h"
#include "support/temp_dir.h"
#include "sync/auth_list_cubit.h"

namespace zorv::testing {

// Both fakes and an accounts store in a temporary folder; the log lines of the test are kept
// instead of printed.
class AccountsFixture : public ::testing::Test {
 protected:
  ~AccountsFixture() override { setLogSink(std::move(previousSink_)); }

  std::vector<AuthDoc> stored() { return blockOn(store_->allDocs()); }

  TempDir dir_;
  std::unique_ptr<Store<AuthDoc>> store_ = std::make_unique<Store<AuthDoc>>(
      "auths", Database::open(dir_ / "auths.db", std::make_shared<PlainLineCodec>(), {"auths"}));
  fakes::FakeYandexDisk yandex_;
  fakes::FakeGoogleDrive google_;
  std::unique_ptr<AuthListCubit> accounts_;
  std::vector<std::string> logLines_;
  LogSink previousSink_ =
      setLogSink([this](LogLevel, std::string_view line) { logLines_.emplace_back(line); });
};

}  // namespace zorv::testing
