/*
 * Shows the account screen in a test shell and works it by clicks and long presses, then checks
 * the message shown, the account list and the current account. Most tests give the screen a
 * sign-in function that only records which disk was asked for and answers with opens_. Storing,
 * selecting and deleting finish in the main loop, so a test has to pump events before it looks at
 * widgets or state again. The last part checks the avatar widget by itself with good and damaged
 * picture data.
 */
#include "ui/screens/auth/auth_screen.h"

#include <gdkmm/pixbuf.h>
#include <glibmm/base64.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <optional>
#include <string>

#include "ui/auth/auth_support.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/screens/auth/auth_options_modal.h"
#include "ui/screens/auth/styled_avatar_base64.h"

namespace zorv::testing {
namespace {

// signIns_ and opens_ are reached through this from the screen's sign-in function, so a test can
// change the outcome after the screen is shown.
class AuthScreenTest : public AuthTest {
 protected:
  void showScreen() {
    showRoot([this] {
      return Gtk::make_managed<AuthScreen>([this](DiskType disk, bool com) -> Task<bool> {
        // The second domain is marked by a suffix: yandex with com set is recorded as
        // "yandex/com", without it as "yandex".
        signIns_.push_back(std::string(diskTypeName(disk)) + (com ? "/com" : ""));
        co_return opens_;
      });
    });
  }
  // Sign-in rows are named by their translated text, account rows by the account id. The lookup is
  // repeated at each call, because rows may be rebuilt after a change; a row that is not there
  // gives null.
  Gtk::Button* row(const std::string& name) { return findNamed<Gtk::Button>(page(), name); }
  // The leading widget of the account's row: the check mark or the picture.
  std::string leading(const std::string& id) {
    // Gives an empty string if the row has neither widget, so a comparison fails with a readable
    // value. The row itself must exist, as it is dereferenced.
    for (Gtk::Widget* widget : findAll<Gtk::Widget>(*row(id))) {
      if (widget->get_name() == "auth-current" || widget->get_name() == "auth-avatar")
        return widget->get_name();
    }
    return "";
  }
  std::vector<std::string> signIns_;
  // What the sign-in function answers; false plays a browser that could not be opened.
  bool opens_ = true;
};

TEST_F(AuthScreenTest, SignInRowsOnlyWithoutAccountsGoogleOnlyInDeveloperMode) {
  showScreen();
  const std::string ru = tr("auth.yandex", {{"domain", "(ru)"}});
  const std::string com = tr("auth.yandex", {{"domain", "(com)"}});
  ASSERT_NE(row(ru), nullptr);
  ASSERT_NE(row(com), nullptr);
  EXPECT_EQ(row(tr("auth.google")), nullptr);

  // Switched while the screen is already visible, so this also checks that the screen follows the
  // setting. The row appears only after the events are pumped.
  settings_->toggleDevMode();
  pumpEvents();
  ASSERT_NE(row(tr("auth.google")), nullptr);
  row(ru)->clicked();
  row(com)->clicked();
  row(tr("auth.google"))->clicked();
  pumpEvents();
  EXPECT_EQ(signIns_, (std::vector<std::string>{"yandex", "yandex/com", "google"}));
}

TEST_F(AuthScreenTest, ABrowserThatCannotOpenGivesTheDisksFailureMessage) {
  // Needed for the Google row, which is looked up below without a null check.
  settings_->toggleDevMode();
  opens_ = false;
  showScreen();
  for (const auto& [rowName, message] :
       {std::pair{tr("auth.yandex", {{"domain", "(com)"}}), tr("auth.yandexFail")},
        std::pair{tr("auth.google"), tr("auth.googleFail")}}) {
    row(rowName)->clicked();
    pumpEvents();
    EXPECT_EQ(shell_->messageText(), message);
  }
}

// The real sign-in: without a URL opener the browser cannot open, and no port stays open.
TEST_F(AuthScreenTest, TheBrowserSignInWithoutAnOpenerSaysSo) {
  // Without an argument the screen uses its own sign-in in place of the recording one.
  showRoot([] { return Gtk::make_managed<AuthScreen>(); });
  row(tr("auth.yandex", {{"domain", "(ru)"}}))->clicked();
  ASSERT_TRUE(pumpUntil([this] { return shell_->messageShown(); }));
  EXPECT_EQ(shell_->messageText(), tr("auth.yandexFail"));
  EXPECT_TRUE(accounts().state().list.empty());
}

TEST_F(AuthScreenTest, AccountRowsShowTheCurrentOneAndLongPressClearsOrSelects) {
  // Both accounts have the login "ivan"; the disk is part of the id, as in "ivan@yandex", so the
  // rows stay distinct.
  const AuthDoc first = addAccount(DiskType::yandex, "ivan");
  const AuthDoc second = addAccount(DiskType::google, "ivan");
  makeCurrent(first);
  showScreen();
  EXPECT_EQ(leading(first.id), "auth-current");
  EXPECT_EQ(leading(second.id), "auth-avatar");

  // Long press on the current account: nothing is current any more.
  longPress(*row(first.id));
  pumpEvents();
  // Clearing empties the current account but keeps the stored one, whose row now shows the
  // picture.
  EXPECT_FALSE(current().state().auth);
  EXPECT_EQ(shell_->messageText(), tr("auth.wasCleared"));
  EXPECT_EQ(leading(first.id), "auth-avatar");

  // Long press on another account makes it current once its set-up is done.
  longPress(*row(second.id));
  // The message comes at once, before the account is current; the state has to be waited for in
  // the next step.
  EXPECT_EQ(shell_->messageText(), tr("auth.wasSelected"));
  ASSERT_TRUE(pumpUntil([&] { return current().state().auth.has_value(); }));
  pumpEvents();
  EXPECT_EQ(current().state().auth->id, second.id);
  EXPECT_EQ(leading(second.id), "auth-current");
  EXPECT_EQ(leading(first.id), "auth-avatar");
}

TEST_F(AuthScreenTest, KeyButtonTellsWhetherTheAccountHasAKeyAndOpensItsKeyScreen) {
  AuthDoc keyless = addAccount(DiskType::yandex, "petr");
  // The test account comes with a key, so it is taken out and the account is written back to get
  // one row of each kind.
  keyless.key.reset();
  blockOn(accounts().updateToken(keyless));
  addAccount(DiskType::yandex, "ivan");
  std::string opened;
  // Catches the navigation and keeps the id from the path. It returns a simple page so that the
  // router has something to show.
  shell_->router().addRoute(routeAuthGet(), [&](const RouteContext& context) {
    opened = context.match.pathParams.at("id");
    return std::optional<RoutePage>(RoutePage{.main = Gtk::make_managed<Gtk::Label>("key")});
  });
  showScreen();
  // Only ivan has a key, so this name leads to exactly one row and the id checked at the end is
  // certain.
  auto* hasKey = findNamed<Gtk::Button>(page(), tr("auth.hasKey"));
  ASSERT_NE(hasKey, nullptr);
  ASSERT_NE(findNamed<Gtk::Button>(page(), tr("auth.noKey")), nullptr);
  hasKey->clicked();
  pumpEvents();
  EXPECT_EQ(opened, "ivan@yandex");
}

// The sheet acts on the account it was opened for; deleting the current account also stops
// using it, deleting another one leaves the current account alone.
TEST_F(AuthScreenTest, OptionsSheetSetsClearsAndDeletes) {
  const AuthDoc ivan = addAccount(DiskType::yandex, "ivan");
  const AuthDoc petr = addAccount(DiskType::yandex, "petr");
  makeCurrent(ivan);
  showScreen();

  row(ivan.id)->clicked();
  pumpEvents();
  ASSERT_TRUE(shell_->sheetOpen());
  // For the current account the sheet offers clearing in place of selecting.
  EXPECT_EQ(findNamed<Gtk::Button>(*shell_, tr("auth.set")), nullptr);
  ASSERT_NE(findNamed<Gtk::Button>(*shell_, tr("auth.clear")), nullptr);
  EXPECT_NE(std::ranges::count(labelTexts(*shell_), std::string("ivan@yandex")), 0);
  closeBottomSheet();
  pumpEvents();

  // Deleting another account leaves the current one.
  row(petr.id)->clicked();
  pumpEvents();
  findNamed<Gtk::Button>(*shell_, tr("auth.delete"))->clicked();
  // Deletion finishes later, so the list is polled; the events pumped afterwards bring the message
  // and close the sheet.
  ASSERT_TRUE(pumpUntil([&] { return accounts().state().list.size() == 1; }));
  pumpEvents();
  EXPECT_EQ(shell_->messageText(), tr("auth.wasDeleted"));
  EXPECT_FALSE(shell_->sheetOpen());
  ASSERT_TRUE(current().state().auth);
  EXPECT_EQ(current().state().auth->id, ivan.id);

  // Deleting the current account clears it.
  row(ivan.id)->clicked();
  pumpEvents();
  findNamed<Gtk::Button>(*shell_, tr("auth.delete"))->clicked();
  ASSERT_TRUE(pumpUntil([&] { return accounts().state().list.empty(); }));
  EXPECT_FALSE(current().state().auth);
}

TEST_F(AuthScreenTest, OptionsSheetSetAndClearActOnTheAccount) {
  const AuthDoc ivan = addAccount(DiskType::yandex, "ivan");
  showScreen();
  row(ivan.id)->clicked();
  pumpEvents();
  findNamed<Gtk::Button>(*shell_, tr("auth.set"))->clicked();
  EXPECT_EQ(shell_->messageText(), tr("auth.wasSelected"));
  // As with the long press, the message is there before the account is. The sheet opened next must
  // already see it as current to offer clearing.
  ASSERT_TRUE(pumpUntil([&] { return current().state().auth.has_value(); }));
  pumpEvents();
  row(ivan.id)->clicked();
  pumpEvents();
  findNamed<Gtk::Button>(*shell_, tr("auth.clear"))->clicked();
  pumpEvents();
  EXPECT_FALSE(current().state().auth);
  EXPECT_EQ(shell_->messageText(), tr("auth.wasCleared"));
  EXPECT_FALSE(shell_->sheetOpen());
}

// Makes a real PNG of the given size in memory, so the test needs no picture file.
std::string pngBase64(int width, int height) {
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, width, height);
  // The colour is given as RGBA, so the last byte makes it opaque.
  pixbuf->fill(0x3366ccff);
  gchar* buffer = nullptr;
  gsize size = 0;
  pixbuf->save_to_buffer(buffer, size, "png");
  // The size is passed because PNG data contains zero bytes, at which a plain C string would end.
  // The copy is made before the buffer, allocated by GLib, is freed.
  std::string bytes(buffer, size);
  g_free(buffer);
  return Glib::Base64::encode(bytes);
}

// Pictures come from the providers: anything that is not a readable image shows the icon.
TEST_F(AuthScreenTest, AvatarDrawsAPictureAndFallsBackToTheIconOnBadData) {
  // Deliberately not square: with 64 by 40 the check for equal width and height below proves that
  // the widget reshaped the picture.
  const std::string png = pngBase64(64, 40);
  struct Case {
    const char* what;
    std::optional<std::string> avatar;
    bool picture;
  };
  // The cut PNG keeps 48 characters, which is 12 full groups of 4 and decodes to 36 bytes. The
  // Base64 is thus valid and the PNG signature and header, 33 bytes together, are whole, but no
  // pixel data follows. That case fails in the image decoder, not in the Base64 step.
  const Case cases[] = {
      {"a PNG", png, true},
      {"none", std::nullopt, false},
      {"empty", std::string(), false},
      {"not Base64", std::string("not base64 at all!"), false},
      {"Base64 of text", Glib::Base64::encode("hello, world"), false},
      {"a cut PNG", png.substr(0, 48), false},
      {"padding inside", std::string("iVBO=w0KGgo="), false},
  };
  for (const Case& c : cases) {
    StyledAvatarBase64 avatar(c.avatar);
    EXPECT_EQ(avatar.hasPicture(), c.picture) << c.what;
    if (c.picture) {
      // Stops the test if there is no pixbuf, since the next line dereferences it.
      ASSERT_TRUE(avatar.get_pixbuf()) << c.what;
      EXPECT_EQ(avatar.get_pixbuf()->get_width(), avatar.get_pixbuf()->get_height()) << c.what;
    }
  }
}

}  // namespace
}  // namespace zorv::testing
