// zorv-fake-disk: a loopback Yandex Disk or Google Drive for trying sync on one machine.
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "fake_disk/fake_google_drive.h"
#include "fake_disk/fake_yandex_disk.h"

namespace {

constexpr std::string_view kUsage =
    "usage: zorv-fake-disk --yandex|--google [--port N] [--token T] [--refresh R]\n"
    "Serves a fake cloud disk on 127.0.0.1 until interrupted and prints the environment\n"
    "variables that point zorvapp and zorvctl at it. Data lives in memory only.\n";

// Help that was asked for goes to standard output, a complaint to standard error. The code is
// handed back for main() to return.
int usage(int code) {
  (code == 0 ? std::cout : std::cerr) << kUsage;
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kind;
  std::string token;
  std::string refresh = "google-refresh";
  long port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but comes last fails its own branch and falls through to the
    // usage error.
    const bool hasValue = i + 1 < argc;
    if (arg == "--yandex" || arg == "--google") {
      // Dropping the two dashes leaves "yandex" or "google". If both are given, the later one
      // wins.
      kind = arg.substr(2);
    } else if (arg == "--port" && hasValue) {
      char* end = nullptr;
      port = std::strtol(argv[++i], &end, 10);
      // Text left after the number, as in "80x", is refused. A number too big for long is clamped
      // by strtol and so fails the range check.
      if (*end != '\0' || port < 0 || port > 65535)
        return usage(2);
    } else if (arg == "--token" && hasValue) {
      token = argv[++i];
    } else if (arg == "--refresh" && hasValue) {
      refresh = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      return usage(0);
    } else {
      return usage(2);
    }
  }
  if (kind.empty())
    return usage(2);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Ending the loop instead of the process lets main() return normally and destroy the fake. The
  // lambda captures nothing because GLib takes a plain function pointer; the loop travels as the
  // data argument.
  const auto quit = [](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);
  try {
    // Declared outside the branches so that the chosen fake is still alive while the loop runs
    // below.
    std::unique_ptr<zorv::fakes::FakeYandexDisk> yandex;
    std::unique_ptr<zorv::fakes::FakeGoogleDrive> google;
    // The option check has kept the port within 0 to 65535, so the cast loses nothing.
    const auto wanted = static_cast<std::uint16_t>(port);
    if (kind == "yandex") {
      yandex = std::make_unique<zorv::fakes::FakeYandexDisk>(token.empty() ? "yandex-token" : token,
                                                             wanted);
      yandex->server().setRecording(false);
      const std::string base = yandex->baseUrl();
      // The output is valid shell: export lines, and the token in a comment line, so it can be
      // evaluated as a whole.
      std::cout << "export ZORVAPP_YANDEX_DISK_URL=" << base << "\n"
                << "export ZORVAPP_YANDEX_LOGIN_URL=" << base << "\n"
                << "export ZORVAPP_YANDEX_AVATAR_URL=" << base << "\n"
                << "export ZORVAPP_YANDEX_OAUTH_URL=" << yandex->oauthUrl() << "\n"
                << "export ZORVAPP_YANDEX_CLIENT_ID=" << yandex->oauth().clientId() << "\n"
                << "# access token: " << (token.empty() ? "yandex-token" : token) << "\n";
    } else {
      google = std::make_unique<zorv::fakes::FakeGoogleDrive>(
          token.empty() ? "google-access" : token, refresh, wanted);
      google->server().setRecording(false);
      const std::string base = google->baseUrl();
      std::cout << "export ZORVAPP_GOOGLE_DRIVE_URL=" << google->driveUrl() << "\n"
                << "export ZORVAPP_GOOGLE_UPLOAD_URL=" << google->uploadUrl() << "\n"
                << "export ZORVAPP_GOOGLE_API_URL=" << base << "\n"
                << "export ZORVAPP_GOOGLE_TOKEN_URL=" << google->tokenUrl() << "\n"
                << "export ZORVAPP_GOOGLE_OAUTH_URL=" << google->oauthUrl() << "\n"
                << "export ZORVAPP_GOOGLE_CLIENT_ID=" << google->oauth().clientId() << "\n"
                << "export ZORVAPP_AUTH_RELAY_URL=" << base << "\n"
                << "# access token: " << google->accessToken() << ", refresh token: " << refresh
                << "\n";
    }
    // The loop blocks until a signal comes. Without the flush, a reader on a pipe could wait for
    // the variables all that time.
    std::cout.flush();
    g_main_loop_run(loop);
  } catch (const std::exception& e) {
    // A failure while starting or serving exits with 1, which keeps it apart from the 2 of a usage
    // error.
    std::cerr << "zorv-fake-disk: " << e.what() << "\n";
    g_main_loop_unref(loop);
    return 1;
  }
  g_main_loop_unref(loop);
  return 0;
}
