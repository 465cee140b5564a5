#pragma once

#include <string>
#include <string_view>

#include "ui/screens/data/file_picker.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv {

// What the text of a scanned authorization QR code leads to: a message to show, or the
// account screen's location to go to, or (neither) nothing.
struct ScannedAuthLink {
  std::string message{};
  std::string location{};
};

// The code must be an address at the relay's host whose fragment is the query of an
// authorization link ("?type=…&token=…"); a token for a known disk leads to "/auth" + query.
ScannedAuthLink readScannedAuthLink(std::string_view text, std::string_view relayHost);

// Reads an authorization QR code from a picture the user picks (the desktop has no camera) and
// hands the link to the account screen. The chooser answers later, so a click returns at once.
class ScanAuthTokenButton : public AppBarButton {
 public:
  explicit ScanAuthTokenButton(FilePicker picker = nativeFilePicker());

  // What a pick of `path` does; the button runs it when its file chooser answers.
  static void scanFile(const std::string& path);
};

}  // namespace zorv
