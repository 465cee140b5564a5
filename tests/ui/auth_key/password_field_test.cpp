/*
 * Checks when a password field shows its text and when it hides it again. The field runs its timer
 * on a hand-driven clock, so the tests can step right up to the limit and count the timers left,
 * with no real waiting.
 */
#include "ui/screens/auth_key/password_field.h"

#include <memory>
#include <string>
#include <vector>

#include "runtime/manual_scheduler.h"
#include "ui/support/gui_fixture.h"

namespace zorv::testing {
namespace {

using namespace std::chrono_literals;

class PasswordFieldTest : public GuiTest {
 protected:
  std::unique_ptr<PasswordField> makeField() {
    auto field = std::make_unique<PasswordField>(
        [this](const std::string& text) { changes_.push_back(text); }, "Password", clock_);
    return field;
  }

  // Declared in the fixture, so it outlives the fields, which are locals of the tests.
  ManualScheduler clock_;
  std::vector<std::string> changes_;
};

TEST_F(PasswordFieldTest, HiddenUntilTheEyeButtonAndReportsTheWholeText) {
  auto field = makeField();
  EXPECT_FALSE(field->isShown());
  EXPECT_EQ(field->entry().get_invisible_char(), U'•');
  field->entry().set_text("secret");
  // The position after the sixth character of "secret", so the mark is appended; the callback must
  // then report the whole text and not just the inserted part.
  int end = 6;
  field->entry().insert_text("!", 1, end);
  EXPECT_EQ(changes_.back(), "secret!");
  field->eyeButton().clicked();
  EXPECT_TRUE(field->isShown());
  field->eyeButton().clicked();
  EXPECT_FALSE(field->isShown());
}

TEST_F(PasswordFieldTest, AShownPasswordHidesItselfAfterFiveSeconds) {
  auto field = makeField();
  field->eyeButton().clicked();
  // One millisecond short of the five seconds, so the next step tests the exact limit.
  clock_.advance(4999ms);
  EXPECT_TRUE(field->isShown());
  clock_.advance(1ms);
  EXPECT_FALSE(field->isShown());
  EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(PasswordFieldTest, HidingEarlierOrClosingCancelsTheTimer) {
  auto field = makeField();
  field->eyeButton().clicked();
  clock_.advance(3s);
  field->eyeButton().clicked();
  // Hiding by hand must drop the timer, or it would later cut short a new showing.
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  // Shown again: a fresh five seconds, not the rest of the first ones.
  field->eyeButton().clicked();
  clock_.advance(3s);
  EXPECT_TRUE(field->isShown());
  field.reset();
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  clock_.advance(10s);  // nothing left to fire at a destroyed field
}

}  // namespace
}  // namespace zorv::testing
