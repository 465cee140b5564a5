/*
 * Keeps secrets in one JSON file that is read and rewritten whole. Each read, write or remove
 * loads the file anew, so nothing is cached between calls; a change edits the loaded object and
 * saves it. Saving fills a temporary file and renames it over the old one.
 */
#include "platform/file_secret_store.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "documents/json_text.h"
#include "runtime/errors.h"

namespace zorv {
namespace {

// Error messages name the file and the system's reason, never its contents.
SecretStoreError fileError(const std::filesystem::path& path, std::string_view what, int error) {
  return SecretStoreError("secret store file " + path.string() + ": " + std::string(what) + ": " +
                          std::strerror(error));
}

SecretStoreError formError(const std::filesystem::path& path) {
  return SecretStoreError("secret store file " + path.string() +
                          " is not a JSON object of text values; repair or remove it");
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    // close() leaves -1 behind, so a descriptor closed early is not closed again, when its number
    // may already belong to another file.
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failing close is reported.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    // write may take fewer bytes than offered: after 100 of 250, the loop goes on with the last
    // 150.
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A rename changes the folder, not the file's data, so the folder needs its own fsync for the new
// name to survive a power loss.
void syncFolder(const std::filesystem::path& folder) {
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0)
    throw fileError(folder, "cannot sync the folder", errno);
}

// Text values only: JSON cannot carry other bytes.
bool isUtf8Text(std::string_view text) {
  // A zero byte inside the text does not end the check early; GLib refuses it.
  return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

}  // namespace

Json FileSecretStore::load() const {
  const FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    // Only a missing file counts as empty. Were other errors treated so, the next write would
    // replace the stored secrets with a single entry.
    if (errno == ENOENT)
      return Json::object();
    throw fileError(path_, "cannot open", errno);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw fileError(path_, "cannot read", errno);
    if (got == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // An empty file, as made with `install -m 600 /dev/null PATH`, holds no secrets yet.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    return Json::object();
  Json entries;
  try {
    entries = parseJsonText(text);
  } catch (const FormatError&) {
    throw formError(path_);
  }
  if (!entries.is_object())
    throw formError(path_);
  // Checked here so that read can take a value as a string without a type error.
  for (const auto& [key, value] : entries.items()) {
    if (!value.is_string())
      throw formError(path_);
  }
  return entries;
}

void FileSecretStore::save(const Json& entries) const {
  // A bare file name has no parent path, so the working directory stands in.
  std::filesystem::path folder = path_.parent_path();
  if (folder.empty())
    folder = ".";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw fileError(folder, "cannot create the folder", error.value());

  // mkstemp creates the file with mode 0600, so the secrets are never readable by others, not
  // even for a moment.
  // Appended piece by piece: `"." + name` makes g++ 12 at -O3 warn falsely (-Wrestrict).
  std::string tempFile = ".";
  tempFile += path_.filename().string();
  tempFile += ".XXXXXX";
  // Placed in the target's folder because rename cannot cross file systems. mkostemp fills in the
  // X's in place, so tempName then holds the real name.
  std::string tempName = (folder / tempFile).string();
  FileDescriptor fd(::mkostemp(tempName.data(), O_CLOEXEC));
  if (fd.get() < 0)
    throw fileError(path_, "cannot create a temporary file", errno);
  const std::string text = entries.dump(2) + "\n";
  // The order matters: data is synced and closed before the rename shows it, so path_ names either
  // the whole old file or the whole new one. The first failure ends the chain and leaves the old
  // file in place.
  if (!writeAll(fd.get(), text) || ::fsync(fd.get()) != 0 || fd.close() != 0 ||
      std::rename(tempName.c_str(), path_.c_str()) != 0) {
    // Saved first, since unlink may change errno.
    const int saved = errno;
    ::unlink(tempName.c_str());
    throw fileError(path_, "cannot write", saved);
  }
  syncFolder(folder);
}

Task<std::optional<std::string>> FileSecretStore::read(std::string key) {
  const Json entries = load();
  const auto it = entries.find(key);
  if (it == entries.end())
    co_return std::nullopt;
  co_return it->get<std::string>();
}

Task<void> FileSecretStore::write(std::string key, std::string value) {
  if (!isUtf8Text(key) || !isUtf8Text(value))
    throw std::invalid_argument("secret store keys and values must be UTF-8 text");
  Json entries = load();
  entries[key] = std::move(value);
  save(entries);
  co_return;
}

Task<void> FileSecretStore::remove(std::string key) {
  Json entries = load();
  // An absent key leaves the file untouched.
  if (entries.erase(key) == 0)
    co_return;
  save(entries);
}

}  // namespace zorv
