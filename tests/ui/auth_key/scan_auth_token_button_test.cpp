/*
 * Turns QR codes into sign-in links and checks what comes out. Link texts go straight into
 * readScannedAuthLink, which answers with an in-app location, a message or neither. Pictures are
 * drawn with QrImage, written as PNG files and read back through ScanAuthTokenButton::scanFile,
 * whose result shows in the shell's message bar. The last test clicks the button with a chooser
 * that keeps its callback, so the test decides when and with what it is answered.
 */
#include "ui/screens/auth_key/scan_auth_token_button.h"

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/translations.h"
#include "sync/service_addresses.h"
#include "ui/screens/auth_key/qr_image.h"
#include "ui/support/gui_fixture.h"

namespace zorv::testing {
namespace {

TEST(ScannedAuthLinkTest, HostAndFragmentAreCheckedBeforeTheLinkGoesOn) {
  struct Case {
    const char* text;
    ScannedAuthLink expected;
  };
  // An accepted link keeps only what follows the #, put behind /auth: #?type=google&token=t2
  // becomes /auth?type=google&token=t2 and the path /done is dropped. The right host with nothing
  // after the # still gives Wrong host.
  const Case cases[] = {
      {"https://relay.example/#?type=yandex&token=t1&refresh=r1",
       {.location = "/auth?type=yandex&token=t1&refresh=r1"}},
      {"https://relay.example/done#?type=google&token=t2",
       {.location = "/auth?type=google&token=t2"}},
      {"not a uri at all", {.message = "Wrong qr code"}},
      {"https://evil.example/#?type=yandex&token=t1", {.message = "Wrong host"}},
      {"https://relay.example/", {.message = "Wrong host"}},
      {"https://relay.example/#", {.message = "Wrong host"}},
      // Well formed but nothing to link: no message, no navigation.
      {"https://relay.example/#?type=dropbox&token=t1", {}},
      {"https://relay.example/#?type=yandex&token=", {}},
      {"https://relay.example/#/../settings?type=yandex&token=t1", {}},
  };
  for (const Case& c : cases) {
    const ScannedAuthLink scanned = readScannedAuthLink(c.text, "relay.example");
    EXPECT_EQ(scanned.message, c.expected.message) << c.text;
    EXPECT_EQ(scanned.location, c.expected.location) << c.text;
  }
}

using ScanFileTest = GuiTest;

TEST_F(ScanFileTest, APictureWithoutACodeOrOfAnotherHostGivesItsMessage) {
  const auto blank = (dir_.path() / "пусто.png").string();
  QrImage().render(200)->write_to_png(blank);
  ScanAuthTokenButton::scanFile(blank);
  EXPECT_EQ(shell_->messageText(), "Wrong qr code");

  const auto notAPicture = (dir_.path() / "text.png").string();
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // scanFile opens the file.
  std::ofstream(notAPicture) << "plain text";
  ScanAuthTokenButton::scanFile(notAPicture);
  EXPECT_EQ(shell_->messageText(), "Wrong qr code");

  QrImage code;
  code.setText("https://elsewhere.example/#?type=yandex&token=t");
  const auto foreign = (dir_.path() / "foreign.png").string();
  code.render(400)->write_to_png(foreign);
  ScanAuthTokenButton::scanFile(foreign);
  EXPECT_EQ(shell_->messageText(), "Wrong host");
}

TEST_F(ScanFileTest, AClickAsksForAPictureAndScansItWhenTheChooserAnswers) {
  std::vector<FilePickRequest> asked;
  std::vector<FilePicked> pending;
  auto button =
      std::make_unique<ScanAuthTokenButton>([&](const FilePickRequest& request, FilePicked picked) {
        asked.push_back(request);
        // Keeps the callback instead of calling it, which leaves the chooser open until the test
        // answers through pending.
        pending.push_back(std::move(picked));
      });
  QrImage code;
  code.setText("https://elsewhere.example/#?type=yandex&token=t");
  const auto foreign = (dir_.path() / "foreign.png").string();
  code.render(400)->write_to_png(foreign);

  // The click returns with the chooser still open: nothing is scanned yet.
  button->clicked();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].title, tr("auth.scanQr"));
  EXPECT_FALSE(asked[0].save);
  EXPECT_TRUE(asked[0].pictures);
  EXPECT_FALSE(shell_->messageShown());

  pending[0](std::nullopt);
  EXPECT_FALSE(shell_->messageShown());

  // A second click while nothing answered yet; the answer comes after the button is gone.
  button->clicked();
  ASSERT_EQ(pending.size(), 2U);
  // The stored callback has to work without the button it came from, so it must not reach back
  // into it.
  button.reset();
  pending[1](foreign);
  EXPECT_EQ(shell_->messageText(), "Wrong host");
}

}  // namespace
}  // namespace zorv::testing
