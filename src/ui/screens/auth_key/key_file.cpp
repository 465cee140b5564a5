/*
 * Moves key messages between files and the dialogs. Reading is bounded, writing reports success
 * only after the data has been synced, and the two chooser functions continue in a callback once
 * the user has picked a path or cancelled.
 */
#include "ui/screens/auth_key/key_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "app/translations.h"
#include "crypto/secret_key.h"
#include "documents/base64.h"
#include "ui/navigate/app_messenger.h"
#include "ui/screens/auth_key/secret_text.h"
#include "ui/screens/data/file_picker.h"

namespace zorv {

std::optional<std::string> readKeyFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return std::nullopt;
  // One byte above the limit, so a file that is too large can be told from one that just fits.
  std::string text(kMaxKeyFileSize + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end and fail bits, which is normal here; only a real
  // read error sets bad.
  if (file.bad())
    return std::nullopt;
  // Cut to what was read: a 300-byte file leaves 300 of the 65537 bytes.
  text.resize(static_cast<std::size_t>(file.gcount()));
  // Base64 has no white space, so what an editor appended is not part of the message.
  return withoutTrailingBlanks(std::move(text));
}

bool writeKeyFileText(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  // A short write counts as a failure, and the sync is attempted only after a full one.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  // A partly written file is removed, so it cannot be mistaken for a key file later.
  if (!written)
    std::filesystem::remove(path);
  return written;
}

void saveKeyFile(std::string text, const std::string& fileName) {
  nativeFilePicker()(
      {.title = tr("data.saveFileDialog.title"), .save = true, .proposedName = fileName},
      [text = std::move(text)](std::optional<std::string> path) mutable {
        if (path && !writeKeyFileText(*path, text))
          AppMessenger::pushKey("app.crypt.fileNotSaved");
        // Reached after a save, a failed save and a cancel alike; the lambda is mutable so that it
        // can wipe its own copy.
        eraseSecret(text);
      });
}

void chooseKeyFile(std::function<void(const std::string&)> chosen) {
  nativeFilePicker()({.title = tr("auth.loadExistKey"),
                      .patterns = {"*." + std::string(kKeyFileExtension)},
                      .patternsName = tr("auth.keyFiles")},
                     [chosen = std::move(chosen)](std::optional<std::string> path) {
                       if (path)
                         chosen(*path);
                     });
}

}  // namespace zorv
