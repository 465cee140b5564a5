/*
 * Gives the decryption field a packed key message, types passwords into it and checks the outcome
 * shown. Typing is debounced by a hand-driven scheduler, while the decryption itself runs in real
 * time and returns through the loop, so each attempt takes both an advance of the clock and a
 * wait. The callbacks record the key handed over and the number of close requests, which shows
 * that nothing leaves the field before the apply button is pressed.
 */
#include "ui/screens/auth_key/decrypt_with_password_field.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "crypto/key_transfer.h"
#include "crypto/secret_key.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "ui/auth_key/auth_key_support.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPassword = "Zorv-пароль-2025!";

EncryptKey sampleKey() {
  return EncryptKey{.id = "ivan@yandex", .key = newSecretKey(), .title = "encryption key"};
}

// std::get throws if packing returned anything but a message, so a failed setup cannot pass for a
// decryption failure.
std::string pack(const EncryptKey& key, const std::string& password = kPassword) {
  return std::get<std::string>(blockOn(packTransferMessage(key, password)));
}

class DecryptFieldTest : public GuiTest {
 protected:
  // The window must be empty when this is called: a test that opens several fields removes the old
  // one from host_ first.
  void open(std::string text) {
    field_ = std::make_unique<DecryptWithPasswordField>(
        std::move(text), [this](const std::string& key) { applied_ = key; }, [this] { ++closes_; },
        debounce_);
    host_.add(*field_);
    host_.show_all();
  }
  // Types the password, lets the debounce run out and waits for the attempt to end.
  void enter(const std::string& password) {
    field_->passwordField().entry().set_text(password);
    debounce_.advance(500ms);
    // If the password starts no attempt, the field is not busy and this returns at once. It tells
    // that the attempt ended, not that it succeeded.
    ASSERT_TRUE(waitFor([&] { return !field_->isBusy(); }));
  }

  // Declared before field_, which uses it, so it is still there when the field is destroyed.
  ManualScheduler debounce_;
  Gtk::Window host_;
  std::unique_ptr<DecryptWithPasswordField> field_;
  std::optional<std::string> applied_;
  int closes_ = 0;
};

TEST_F(DecryptFieldTest, TheRightPasswordShowsTheKeyAndApplyHandsItOver) {
  const EncryptKey key = sampleKey();
  open(pack(key));
  enter(kPassword);
  ASSERT_TRUE(field_->isSuccess());
  EXPECT_FALSE(field_->passwordField().get_visible());
  const auto texts = labelTexts(*field_);
  for (const std::string& expected :
       {std::string("The key was decrypted"), std::string("encryption key"),
        std::string("Key length: 80 characters"), std::string("ivan@yandex"), *key.hash()})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  // The key itself is never on screen.
  for (const std::string& text : texts)
    EXPECT_EQ(text.find(*key.key), std::string::npos);
  // Successful decryption alone hands nothing over; the key goes out with the click, together with
  // one close request.
  EXPECT_FALSE(applied_);
  field_->applyButton().clicked();
  EXPECT_EQ(applied_, key.key);
  EXPECT_EQ(closes_, 1);
}

TEST_F(DecryptFieldTest, FailuresGiveTheirMessagesAndKeepTheFieldOpen) {
  struct Case {
    const char* name;
    std::string text;
    std::string password;
    const char* message;
  };
  const std::string message = pack(sampleKey());
  // Has an id but no key. It opens with the right password, so what fails is its content and not
  // the decryption.
  const std::string notAKey = pack(EncryptKey{.id = "5"});
  // "Zorv-1!" has 7 characters and is stopped by the length rule, while "abcdefghijkl" has exactly
  // 12 and is tried. Every failed attempt gives the same message, whether the password or the data
  // is at fault.
  const Case cases[] = {
      // No attempt at all below the minimum length.
      {"short", message, "Zorv-1!", "The password must be at least 12 characters long"},
      {"wrong password", message, "Another-pass-1!", "The data is incorrect or corrupted"},
      // Twelve characters open the attempt even without digits or special characters.
      {"weak but long", message, "abcdefghijkl", "The data is incorrect or corrupted"},
      {"not base64", "%%% not a key file %%%", kPassword, "The data is incorrect or corrupted"},
      {"empty file", "", kPassword, "The data is incorrect or corrupted"},
      {"huge", std::string(70 * 1024, 'A'), kPassword, "The data is incorrect or corrupted"},
      {"json without a key", notAKey, kPassword, "The data is incorrect or corrupted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.text);
    enter(c.password);
    EXPECT_FALSE(field_->isSuccess());
    EXPECT_EQ(field_->passwordField().errorText(), c.message);
    EXPECT_TRUE(field_->passwordField().get_visible());
    EXPECT_FALSE(field_->applyButton().is_visible());
    // Empties the window for the next open().
    host_.remove();
  }
  EXPECT_FALSE(applied_);
}

TEST_F(DecryptFieldTest, TheSamePasswordIsNotTriedTwiceButAChangedOneIs) {
  const EncryptKey key = sampleKey();
  open(pack(key));
  enter("Wrong-password-1");
  ASSERT_EQ(field_->passwordField().errorText(), "The data is incorrect or corrupted");

  // Changed and changed back before the debounce ran out: the same password, so no new attempt
  // (an attempt would clear the message and go busy at once).
  field_->passwordField().entry().set_text("Wrong-password-");
  // Only 100 ms pass, less than the debounce, so the shortened password is never processed and the
  // last one tried stays "Wrong-password-1".
  debounce_.advance(100ms);
  field_->passwordField().entry().set_text("Wrong-password-1");
  debounce_.advance(500ms);
  EXPECT_FALSE(field_->isBusy());
  EXPECT_EQ(field_->passwordField().errorText(), "The data is incorrect or corrupted");

  // The earlier failure must not block a different password.
  enter(kPassword);
  EXPECT_TRUE(field_->isSuccess());
}

TEST_F(DecryptFieldTest, APasswordTypedDuringAnAttemptOvertakesIt) {
  open(pack(sampleKey()));
  field_->passwordField().entry().set_text(kPassword);
  debounce_.advance(500ms);
  // Busy as soon as the debounce fires, before the loop turns, so the next password surely arrives
  // during the attempt.
  ASSERT_TRUE(field_->isBusy());
  // With 9 characters it starts no attempt of its own, so a later success could only come from the
  // first password.
  enter("too short");
  // The running attempt's success arrives meanwhile and is dropped.
  waitFor([] { return false; }, std::chrono::seconds(3));
  EXPECT_FALSE(field_->isSuccess());
  EXPECT_EQ(field_->passwordField().errorText(),
            "The password must be at least 12 characters long");
}

}  // namespace
}  // namespace zorv::testing
