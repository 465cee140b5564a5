/*
 * Reads and writes whole files through GLib, turning its errors into a message for the caller.
 */
#include "app/user_files.h"

#include <glib.h>

namespace zorv {

std::optional<std::string> readUserFile(const std::filesystem::path& path, std::string& error) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* failure = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &failure)) {
    error = failure->message;
    g_error_free(failure);
    return std::nullopt;
  }
  // Built with the length, so NUL bytes inside the file are kept.
  std::string text(contents, length);
  g_free(contents);
  return text;
}

bool writeUserFileAtomically(const std::filesystem::path& path, const std::string& text,
                             std::string& error) {
  GError* failure = nullptr;
  if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0644, &failure)) {
    // The message is copied before the GLib error that owns it is freed; on success `error` is
    // left untouched.
    error = failure->message;
    g_error_free(failure);
    return false;
  }
  return true;
}

}  // namespace zorv
