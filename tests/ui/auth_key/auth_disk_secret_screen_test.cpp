/*
 * Runs the secret key screen of an account on real stores in the test's folder and checks that
 * what it shows and what it saves agree. The fixture registers the account list and the current
 * account as services, and the screen is then opened by account id and operated through its tiles.
 * Changes finish through the loop, so tests wait for a message or for the key label before they
 * read the key back from the store. Further tests cover loading and saving key files and reaching
 * the screen by its route.
 */
#include "ui/screens/auth_key/auth_disk_secret_screen.h"

#include <gtkmm/button.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>

#include "app/in_route.h"
#include "crypto/key_transfer.h"
#include "crypto/secret_key.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/settings_box.h"
#include "storage/store.h"
#include "sync/auth_current_cubit.h"
#include "sync/auth_list_cubit.h"
#include "ui/auth_key/auth_key_support.h"
#include "ui/screens/auth_key/auth_key_routes.h"
#include "ui/screens/auth_key/decrypt_with_password_field.h"
#include "ui/screens/auth_key/key_file.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {
namespace {

// The Cyrillic letters take two bytes each in UTF-8, so the password's byte length differs from
// its length in characters.
constexpr const char* kPassword = "Zorv-пароль-2025!";

ServiceAddresses unreachable() {
  // A closed loopback port: setting an account current never leaves the machine.
  ServiceAddresses addresses = ServiceAddresses::defaults();
  addresses.yandexDiskUrl = "http://127.0.0.1:9/v1/disk";
  addresses.yandexLoginUrl = "http://127.0.0.1:9/info";
  return addresses;
}

// Members are initialised in declaration order before the constructor body runs, so the stores
// exist by the time the services are registered.
class KeyScreenTest : public GuiTest {
 protected:
  KeyScreenTest() {
    services().registerSingleton(std::make_shared<AuthListCubit>(auths_));
    services().registerSingleton(current_);
  }

  // Passing nullopt as the key stores an account that has no key yet. The returned copy keeps the
  // id under which the tests open the screen and read the store; its key is not updated by later
  // changes.
  AuthDoc addAccount(const std::string& login, std::optional<std::string> key) {
    AuthDoc account = AuthDoc::init(std::nullopt, DiskType::yandex, login, std::nullopt, "token");
    account.key = std::move(key);
    blockOn(services().get<AuthListCubit>().updateToken(account));
    return account;
  }
  // Reads the store itself and not the screen or the cubit, so it shows what was really saved.
  std::optional<std::string> storedKey(const std::string& id) {
    return blockOn(auths_.get(id)).value().key;
  }
  // Returns once the account is loaded, so labels and tiles can be checked at once. The reference
  // is good only until the next call, which destroys this screen.
  AuthDiskSecretScreen& open(const std::string& id) {
    // A Gtk::Window holds a single child, so the previous screen has to leave before the next one
    // is added.
    if (screen_)
      host_.remove();
    screen_ = std::make_unique<AuthDiskSecretScreen>(id);
    host_.add(*screen_);
    host_.show_all();
    blockOn(screen_->load());
    return *screen_;
  }
  // Presses the destructive button of the confirmation dialog on screen.
  void accept() {
    // A failed ASSERT leaves only this helper and not the calling test, which then goes on to its
    // own checks.
    Gtk::Dialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    auto buttons = findAll<Gtk::Button>(*dialog->get_content_area());
    ASSERT_EQ(buttons.size(), 2u);
    // Picked by position: the confirming button has to stay first of the two in the content area.
    buttons[0]->clicked();
  }
  // Waits for this exact text, so an earlier message with other words does not end the wait. A
  // repeat of the same text would, if it were still on screen.
  bool messageIs(const std::string& text) {
    return waitFor([&] { return shell_->messageShown() && shell_->messageText() == text; });
  }

  Store<AuthDoc> auths_{"auths", Database::open(dir_.path() / "auths.db",
                                                std::make_shared<PlainLineCodec>(), {"auths"})};
  std::unique_ptr<SettingsBox> keysBox_ =
      SettingsBox::open(dir_.path() / "keys.db", std::make_shared<PlainLineCodec>());
  // Built from *keysBox_, so the box has to stay declared above it.
  std::shared_ptr<AuthCurrentCubit> current_ =
      std::make_shared<AuthCurrentCubit>(*keysBox_, unreachable());
  Gtk::Window host_;
  // Declared after host_, so it is destroyed while the window still exists.
  std::unique_ptr<AuthDiskSecretScreen> screen_;
};

TEST_F(KeyScreenTest, WithoutAKeyTheRowSaysSoAndCreateMakesOneAtOnce) {
  const AuthDoc account = addAccount("ivan", std::nullopt);
  auto& screen = open(account.id);
  EXPECT_EQ(screen.keyLabel().get_text(), "No secret key yet");
  EXPECT_FALSE(screen.showQrTile().get_sensitive());
  EXPECT_FALSE(screen.deleteTile().get_sensitive());
  EXPECT_TRUE(screen.loadTile().get_sensitive());

  // There is no key to lose here, so creation must not ask. The next test covers an account that
  // has one.
  screen.createTile().clicked();
  EXPECT_EQ(shownDialog(), nullptr);
  ASSERT_TRUE(messageIs("Secret key created"));
  const std::optional<std::string> key = storedKey(account.id);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), kSecretKeyLength);
  // The row identifies the key by its hash; the key itself is not the text of the label.
  EXPECT_EQ(screen.keyLabel().get_text(), hashOfSecretKey(*key));
  EXPECT_TRUE(screen.showQrTile().get_sensitive());
  EXPECT_TRUE(screen.deleteTile().get_sensitive());
}

TEST_F(KeyScreenTest, ReplacingOrDeletingAKeyAsksFirst) {
  const AuthDoc account = addAccount("ivan", "old key");
  auto& screen = open(account.id);

  screen.createTile().clicked();
  ASSERT_NE(shownDialog(), nullptr);
  EXPECT_EQ(shownDialog()->get_accessible()->get_name(), "Replace the secret key?");
  shownDialog()->response(Gtk::RESPONSE_CLOSE);  // declined
  pumpEvents();
  // Checked against the store: declining must leave the old key saved, not merely shown.
  EXPECT_EQ(storedKey(account.id), "old key");

  screen.createTile().clicked();
  accept();
  ASSERT_TRUE(messageIs("Secret key updated"));
  const std::optional<std::string> created = storedKey(account.id);
  ASSERT_TRUE(created);
  // Confirming has to produce a different key, since the message alone would also fit a rewrite of
  // the old one.
  EXPECT_NE(*created, "old key");
  EXPECT_EQ(screen.keyLabel().get_text(), hashOfSecretKey(*created));

  screen.deleteTile().clicked();
  ASSERT_NE(shownDialog(), nullptr);
  EXPECT_EQ(shownDialog()->get_accessible()->get_name(), "Delete the secret key?");
  accept();
  ASSERT_TRUE(messageIs("Secret key deleted"));
  EXPECT_EQ(storedKey(account.id), std::nullopt);
  EXPECT_EQ(screen.keyLabel().get_text(), "No secret key yet");
}

TEST_F(KeyScreenTest, DeletingTheCurrentAccountsKeyClearsTheCurrentAccount) {
  const AuthDoc other = addAccount("petr", "petr key");
  const AuthDoc account = addAccount("ivan", "ivan key");
  // Makes the account current before any key is deleted. The disk addresses lead to a closed local
  // port, so this has to succeed without an answer from the disk.
  blockOn(current_->setAndWait(account));
  ASSERT_TRUE(current_->state().auth);

  // Another account's key leaves the current account alone.
  open(other.id).deleteTile().clicked();
  accept();
  // Waits on the label through screen_, which open() has just pointed at the other account's
  // screen. After that, ivan must still be current.
  ASSERT_TRUE(waitFor([&] { return screen_->keyLabel().get_text() == "No secret key yet"; }));
  EXPECT_EQ(current_->state().auth->id, account.id);

  open(account.id).deleteTile().clicked();
  accept();
  ASSERT_TRUE(waitFor([&] { return screen_->keyLabel().get_text() == "No secret key yet"; }));
  EXPECT_FALSE(current_->state().auth);
  // The saved setting is cleared along with the state in memory; it then holds the text "null".
  EXPECT_EQ(keysBox_->get(AuthCurrentCubit::kKey), "null");
}

TEST_F(KeyScreenTest, AKeyFileLoadsWithItsPasswordAndBadFilesOnlyGiveMessages) {
  const AuthDoc account = addAccount("ivan", "old key");
  // Carries the same account id with a new key, so a successful load is visible as a changed
  // stored key.
  const EncryptKey moved{.id = account.id, .key = newSecretKey(), .title = "encryption key"};
  // Writes the content in binary mode, so no byte is altered on the way, and returns the full path
  // for the screen to load.
  const auto path = [&](const char* name, const std::string& content) {
    const auto file = dir_.path() / name;
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  };
  auto& screen = open(account.id);

  struct Case {
    const char* name;
    std::string content;
  };
  // Three ways to be wrong: a real message cut to its first 40 characters, foreign binary data,
  // and 1 << 20 = 1,048,576 characters of filler. The binary text gives its length of 11 because
  // it contains zero bytes; without it the string would end after 8.
  const Case bad[] = {
      {"damaged.zorv.key",
       std::get<std::string>(blockOn(packTransferMessage(moved, kPassword))).substr(0, 40)},
      {"foreign.zorv.key", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)},
      {"huge.zorv.key", std::string(1 << 20, 'A')},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    screen.loadKeyFile(path(c.name, c.content));
    Gtk::Dialog* dialog = shownDialog();
    // Even a bad file opens the dialog. The error appears only after a password is entered, and
    // the password is the right one, so the file alone is to blame.
    ASSERT_NE(dialog, nullptr);
    auto* field = findAll<DecryptWithPasswordField>(*dialog->get_content_area()).at(0);
    field->passwordField().entry().set_text(kPassword);
    ASSERT_TRUE(waitFor([&] { return !field->passwordField().errorText().empty(); }));
    EXPECT_EQ(field->passwordField().errorText(), "The data is incorrect or corrupted");
    // Has to be closed before the next case, because shownDialog() returns the first visible
    // dialog and could pick up this one.
    dialog->response(Gtk::RESPONSE_CLOSE);
    pumpEvents();
  }
  EXPECT_EQ(storedKey(account.id), "old key");
  // A file that is not there does nothing.
  screen.loadKeyFile((dir_.path() / "missing.zorv.key").string());
  EXPECT_EQ(shownDialog(), nullptr);

  const std::string message = std::get<std::string>(blockOn(packTransferMessage(moved, kPassword)));
  // The added line break must not spoil the message: a file that ends in a newline still loads.
  screen.loadKeyFile(path("zorv-250101_120000.zorv.key", message + "\n"));
  Gtk::Dialog* dialog = shownDialog();
  ASSERT_NE(dialog, nullptr);
  auto* field = findAll<DecryptWithPasswordField>(*dialog->get_content_area()).at(0);
  // On screen, not just present: the person types into the entry and presses the button.
  EXPECT_TRUE(field->passwordField().entry().is_visible());
  // is_visible() also takes the parents into account. The button has to stay hidden until
  // decryption succeeds.
  EXPECT_FALSE(field->applyButton().is_visible());
  field->passwordField().entry().set_text(kPassword);
  ASSERT_TRUE(waitFor([&] { return field->isSuccess(); }));
  EXPECT_TRUE(field->applyButton().is_visible());
  field->applyButton().clicked();
  ASSERT_TRUE(messageIs("Secret key updated"));
  EXPECT_EQ(storedKey(account.id), moved.key);
  EXPECT_EQ(screen.keyLabel().get_text(), *moved.hash());
  // Applying the key also closes the dialog.
  EXPECT_EQ(shownDialog(), nullptr);
}

// The saved file holds the message and nothing else, readable by its owner only, and loads back.
TEST_F(KeyScreenTest, ASavedKeyFileIsPrivateAndReadsBack) {
  // The Cyrillic folder name checks that a path outside ASCII works for both writing and reading.
  const auto file = (dir_.path() / "ключ" / keyFileName()).string();
  std::filesystem::create_directories(dir_.path() / "ключ");
  ASSERT_TRUE(writeKeyFileText(file, "bWVzc2FnZQ=="));
  // The mask keeps the nine read, write and execute bits, which must come to exactly 0600.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(readKeyFileText(file), "bWVzc2FnZQ==");
  // A missing parent folder is reported as false; the writer does not create it.
  EXPECT_FALSE(writeKeyFileText((dir_.path() / "no such folder" / "x.zorv.key").string(), "m"));
}

TEST_F(KeyScreenTest, TheAccountRouteOpensTheKeyScreenOfItsAccount) {
  const AuthDoc account = addAccount("ivan", "ivan key");
  shell_->router().addRoute(routeAuthGet(), buildAuthEditRoute);
  shell_->router().go("/auth/" + account.id);
  pumpEvents();
  auto screens = findAll<AuthDiskSecretScreen>(*shell_);
  ASSERT_EQ(screens.size(), 1u);
  // This screen was built by the route and not by open(), so the test has to wait for its loading
  // here before it checks the label.
  blockOn(screens[0]->load());
  EXPECT_EQ(screens[0]->keyLabel().get_text(), hashOfSecretKey("ivan key"));
  const auto texts = labelTexts(*screens[0]);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Disk " + account.id), texts.end());
}

}  // namespace
}  // namespace zorv::testing
