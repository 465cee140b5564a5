#include <gtkmm/button.h>

#include <string>

#include "ui/auth/auth_support.h"
#include "ui/screens/auth/auth_routes.h"

namespace zorv::testing {
namespace {

// Links of the app's scheme reach the account route; any web page can open one.
class AuthLinkTest : public AuthTest {
 protected:
  AuthLinkTest() { shell_->router().addRoute(routeAuth(), buildAuthRoute); }

  // The confirmation dialog once it is open (the login is asked of the provider first).
  Gtk::Dialog* waitForDialog() {
    if (!pumpUntil([] { return !openDialogs().empty(); }))
      return nullptr;
    return openDialogs().front();
  }
};

TEST_F(AuthLinkTest, ALinkWithATokenAsksNamingDiskAndLoginAndStoresNothingWhenDeclined) {
  yandexFake().setLogin("olga");
  shell_->router().go("/auth?type=yandex&token=yandex-token");
  Gtk::Dialog* dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  const auto texts = labelTexts(*dialog);
  EXPECT_NE(std::ranges::find(texts,
                              tr("auth.linkConfirm.body", {{"disk", "yandex"}, {"login", "olga"}})),
            texts.end());
  EXPECT_TRUE(accounts().state().list.empty());

  Gtk::Button* close = labelled(*dialog, tr("app.ux.closeLabel"));
  ASSERT_NE(close, nullptr);
  close->clicked();
  pumpEvents();
  EXPECT_TRUE(openDialogs().empty());
  pumpFor(std::chrono::milliseconds(50));
  blockOn(accounts().loadList());
  EXPECT_TRUE(accounts().state().list.empty());
}

TEST_F(AuthLinkTest, AcceptingTheDialogStoresTheAccount) {
  shell_->router().go("/auth?type=yandex&token=yandex-token");
  Gtk::Dialog* dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  Gtk::Button* accept = labelled(*dialog, tr("auth.linkConfirm.accept"));
  ASSERT_NE(accept, nullptr);
  accept->clicked();
  ASSERT_TRUE(pumpUntil([] { return accounts().state().list.size() == 1; }));
  EXPECT_EQ(accounts().state().list.front().id, "ivan@yandex");
  pumpEvents();
  EXPECT_EQ(shell_->messageText(), tr("auth.yandexWasAdded"));
}

// A token the provider refuses names no login: no dialog, nothing stored, a message.
TEST_F(AuthLinkTest, ATokenTheProviderRefusesOpensNoDialog) {
  shell_->router().go("/auth?type=yandex&token=stolen");
  ASSERT_TRUE(pumpUntil([this] { return shell_->messageShown(); }));
  EXPECT_EQ(shell_->messageText(), tr("auth.emptyLogin"));
  EXPECT_TRUE(openDialogs().empty());
  EXPECT_TRUE(accounts().state().list.empty());
}

}  // namespace
}  // namespace zorv::testing
