#include "ui/screens/auth_key/key_file.h"

#include <fcntl.h>
#include <gtkmm/filechoosernative.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/translations.h"
#include "crypto/secret_key.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/app_messenger.h"

namespace zorv {

namespace {

Glib::RefPtr<Gtk::FileChooserNative> newChooser(const std::string& title,
                                                Gtk::FileChooserAction action) {
  auto chooser = Gtk::FileChooserNative::create(title, action);
  if (uiContext().window != nullptr)
    chooser->set_transient_for(appWindow());
  chooser->set_modal(true);
  return chooser;
}

}  // namespace

std::optional<std::string> readKeyFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return std::nullopt;
  std::string text(kMaxKeyFileSize + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad())
    return std::nullopt;
  text.resize(static_cast<std::size_t>(file.gcount()));
  // Base64 has no white space, so what an editor appended is not part of the message.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

bool writeKeyFileText(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  if (!written)
    std::filesystem::remove(path);
  return written;
}

void saveKeyFile(const std::string& text, const std::string& fileName) {
  auto chooser = newChooser(tr("data.saveFileDialog.title"), Gtk::FILE_CHOOSER_ACTION_SAVE);
  chooser->set_current_name(fileName);
  chooser->set_do_overwrite_confirmation(true);
  if (chooser->run() != Gtk::RESPONSE_ACCEPT)
    return;
  const std::string path = chooser->get_filename();
  if (path.empty() || !writeKeyFileText(path, text))
    AppMessenger::pushKey("app.crypt.fileNotSaved");
}

std::optional<std::string> chooseKeyFile() {
  auto chooser = newChooser(tr("auth.loadExistKey"), Gtk::FILE_CHOOSER_ACTION_OPEN);
  auto filter = Gtk::FileFilter::create();
  filter->set_name(tr("auth.keyFiles"));
  filter->add_pattern("*." + std::string(kKeyFileExtension));
  chooser->add_filter(filter);
  if (chooser->run() != Gtk::RESPONSE_ACCEPT)
    return std::nullopt;
  const std::string path = chooser->get_filename();
  if (path.empty())
    return std::nullopt;
  return path;
}

}  // namespace zorv
