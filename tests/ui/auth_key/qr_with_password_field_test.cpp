/*
 * Checks the field that turns a password and a secret key into a QR code. A typed password waits
 * for a hand-driven debounce and then passes the password rules; one that satisfies them starts
 * the encryption, which ends through the loop and leaves the code's text and image. The last test
 * closes the circle by drawing the code, reading it back and decrypting it to the original key.
 */
#include "ui/screens/auth_key/qr_with_password_field.h"

#include <gdkmm/general.h>

#include <memory>
#include <string>
#include <variant>

#include "crypto/key_transfer.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "ui/auth_key/auth_key_support.h"
#include "ui/screens/auth_key/qr_reader.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kGoodPassword = "Zorv-пароль-2025!";

// A fixed key, so the value unpacked at the end can be compared as a whole.
const EncryptKey kKey{.id = "ivan@yandex", .key = std::string(80, 'k'), .title = "encryption key"};

class QrFieldTest : public GuiTest {
 protected:
  QrFieldTest() {
    field_ = std::make_unique<QrWithPasswordField>(
        kKey.toString(), [] { return std::string("zorv-key.zorv.key"); }, debounce_);
    host_.add(*field_);
    host_.show_all();
  }

  // Types the password and lets the debounce run out.
  void enter(const std::string& password) {
    // Does not wait for the encryption, so tests can look at the busy state right after it.
    field_->passwordField().entry().set_text(password);
    debounce_.advance(500ms);
  }
  std::string shownError() { return field_->passwordField().errorText(); }

  // Declared before field_, which uses it, so it outlives the field.
  ManualScheduler debounce_;
  Gtk::Window host_;
  std::unique_ptr<QrWithPasswordField> field_;
};

TEST_F(QrFieldTest, PasswordRulesAreCheckedInOrderAndOnlyAPassingOneMakesACode) {
  struct Case {
    const char* password;
    const char* message;  // empty: accepted
  };
  // The first broken rule decides the message: "a1!" has all three kinds of characters but only 3
  // of them, and "abcdefghijkl" lacks both numbers and special characters but is told about
  // numbers. The accepted "abcdefghij1!" has exactly 12.
  const Case cases[] = {
      {"",
       "The password must be at least 12 characters long and contain letters, numbers and "
       "special characters"},
      {"a1!", "The password must be at least 12 characters long"},
      {"123456789012!", "The password must contain letters"},
      {"abcdefghijkl", "The password must contain numbers"},
      {"abcdefghijk1", "The password must contain special characters"},
      {"abcdefghij1!", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    // Something else first, so that the empty password is a change.
    enter(std::string(c.password) + "x");
    // The longer text before it may itself pass: "123456789012!x" has letters, numbers and a
    // special character. Its attempt must then be dropped, leaving the field idle and without a
    // code.
    enter(c.password);
    EXPECT_EQ(shownError(), c.message);
    if (*c.message == '\0') {
      EXPECT_TRUE(field_->isBusy());
      ASSERT_TRUE(waitFor([&] { return !field_->isBusy(); }));
      EXPECT_FALSE(field_->qrText().empty());
      EXPECT_TRUE(field_->qrImage().hasCode());
    } else {
      EXPECT_FALSE(field_->isBusy());
      EXPECT_TRUE(field_->qrText().empty());
    }
    // Only a finished code can be downloaded, so the button follows acceptance.
    EXPECT_EQ(field_->downloadButton().get_visible(), *c.message == '\0');
  }
}

TEST_F(QrFieldTest, OnlyTheLastPasswordOfABurstIsUsedAndTheSameOneNotTwice) {
  field_->passwordField().entry().set_text("abc");
  debounce_.advance(499ms);
  field_->passwordField().entry().set_text("abcd");
  // 998 ms have passed in total, but just 499 since the last change: each change restarts the
  // wait, and one more millisecond completes it.
  debounce_.advance(499ms);
  EXPECT_EQ(shownError(), "");  // nothing processed yet
  debounce_.advance(1ms);
  EXPECT_EQ(shownError(), "The password must be at least 12 characters long");

  enter(kGoodPassword);
  ASSERT_TRUE(waitFor([&] { return !field_->isBusy(); }));
  const std::string first = field_->qrText();
  ASSERT_FALSE(first.empty());
  // Back and forth within the debounce: the same password again changes nothing.
  field_->passwordField().entry().set_text("other");
  enter(kGoodPassword);
  // A repeated attempt would make the field busy here. The unchanged text confirms that the first
  // code was kept.
  EXPECT_FALSE(field_->isBusy());
  EXPECT_EQ(field_->qrText(), first);
}

// The drawn code read back with zbar opens with the password to the same key.
TEST_F(QrFieldTest, TheDrawnCodeReadsBackToTheKey) {
  enter(kGoodPassword);
  ASSERT_TRUE(waitFor([&] { return !field_->isBusy(); }));
  // The code has to stay readable at both sizes, not just at the larger one.
  for (int size : {300, 173}) {
    SCOPED_TRACE(size);
    auto surface = field_->qrImage().render(size);
    auto picture = Gdk::Pixbuf::create(surface, 0, 0, size, size);
    const std::optional<std::string> read = readQrText(picture);
    ASSERT_TRUE(read);
    // Compared as text first, so a misread code is told apart from a failure to decrypt.
    EXPECT_EQ(*read, field_->qrText());
    const auto unpacked = blockOn(unpackTransferMessage(*read, kGoodPassword));
    ASSERT_TRUE(std::holds_alternative<EncryptKey>(unpacked));
    EXPECT_EQ(std::get<EncryptKey>(unpacked), kKey);
  }
  // A picture without a code reads as none.
  auto blank = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 200, 200);
  // A new pixbuf's memory is not cleared, so it has to be painted white to be reliably blank.
  blank->fill(0xffffffff);
  EXPECT_FALSE(readQrText(blank));
}

}  // namespace
}  // namespace zorv::testing
