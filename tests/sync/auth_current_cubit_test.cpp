/*
 * Follows a renewed Google access token to the places that keep it: the published state, the
 * settings box and the accounts store. The fixture points Drive and the auth relay at one fake and
 * registers the list cubit in the global service registry. The test selects an account, expires
 * its token and makes one disk call, which triggers the renewal. It runs twice, with the refresh
 * token rotated and kept.
 */
#include "sync/auth_current_cubit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "documents/json_text.h"
#include "fake_disk/fake_google_drive.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/settings_box.h"
#include "storage/store.h"
#include "support/temp_dir.h"
#include "sync/auth_list_cubit.h"
#include "sync/service_addresses.h"

namespace zorv {
namespace {

using fakes::FakeGoogleDrive;

class AuthCurrentRenewalTest : public ::testing::TestWithParam<bool> {
 protected:
  // The registry is shared by the whole process, so it is emptied before use and again in the
  // destructor, whose body runs while auths_ still exists.
  AuthCurrentRenewalTest() {
    services().reset();
    services().registerSingleton(std::make_shared<AuthListCubit>(auths_));
  }
  ~AuthCurrentRenewalTest() override { services().reset(); }

  ServiceAddresses addresses() const {
    ServiceAddresses addresses = ServiceAddresses::defaults();
    addresses.googleDriveUrl = fake_.driveUrl();
    addresses.googleUploadUrl = fake_.uploadUrl();
    addresses.authRelayUrl = fake_.baseUrl();
    return addresses;
  }
  // A value must already be saved under the key, because the result of get is dereferenced
  // unchecked.
  AuthDoc savedAccount() {
    return AuthDoc::fromJson(parseJsonText(*box_->get(AuthCurrentCubit::kKey)));
  }

  testing::TempDir dir_;
  Store<AuthDoc> auths_{
      "auths", Database::open(dir_ / "auths.db", std::make_shared<PlainLineCodec>(), {"auths"})};
  std::unique_ptr<SettingsBox> box_ =
      SettingsBox::open(dir_ / "keys.db", std::make_shared<PlainLineCodec>());
  // Must be declared before auth_, whose initializer calls addresses() and reads the fake's URLs.
  FakeGoogleDrive fake_;
  AuthCurrentCubit auth_{*box_, addresses()};
};

TEST_P(AuthCurrentRenewalTest, ARenewedTokenIsStoredAndPublishedWithTheSameDiskAndCipher) {
  const bool rotate = GetParam();
  fake_.setRotateRefreshToken(rotate);
  const AuthDoc account = AuthDoc::init(std::nullopt, DiskType::google, "ivan",
                                        fake_.refreshToken(), fake_.accessToken())
                              .withKey("key");
  blockOn(auth_.setAndWait(account));
  const AuthCurrentState before = auth_.state();
  ASSERT_TRUE(before.canSync());
  ASSERT_EQ(before.disk->diskType(), DiskType::google);

  fake_.expireAccessToken();
  // The call goes through the disk taken before the expiry, so callers holding it needn't fetch a
  // new one.
  ASSERT_TRUE(blockOn(before.disk->list(ZorvDir::drops, 10)));

  const AuthCurrentState after = auth_.state();
  EXPECT_EQ(fake_.renewals(), 1);
  EXPECT_EQ(after.disk, before.disk);
  EXPECT_EQ(after.crypt, before.crypt);
  EXPECT_EQ(after.auth->token, fake_.accessToken());
  // With rotation the fake's new refresh token must be saved; otherwise the original one has to
  // remain.
  EXPECT_EQ(after.auth->refresh, rotate ? fake_.refreshToken() : *account.refresh);
  EXPECT_EQ(after.auth->key, account.key);
  EXPECT_EQ(savedAccount(), *after.auth);
  EXPECT_EQ(blockOn(auths_.get(account.id)), after.auth);
}

INSTANTIATE_TEST_SUITE_P(RefreshToken, AuthCurrentRenewalTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rotated" : "Kept"; });

}  // namespace
}  // namespace zorv
