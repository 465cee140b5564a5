#pragma once

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/translations.h"
#include "fake_disk/fake_google_drive.h"
#include "fake_disk/fake_yandex_disk.h"
#include "support/scoped_env.h"
#include "sync/auth_current_cubit.h"
#include "sync/auth_list_cubit.h"
#include "ui/drop_list/drop_list_support.h"
#include "ui/support/pointer_press.h"

namespace zorv::testing {

// Turns the loop until `done` holds; false after a generous time, so a slow machine is not a
// failure but a real hang is.
inline bool pumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    pumpFor(std::chrono::milliseconds(5));
  }
  return true;
}

// What a long press on the widget does (the menu key takes the same path).
inline void longPress(Gtk::Widget& widget) {
  gboolean handled = FALSE;
  g_signal_emit_by_name(widget.gobj(), "popup-menu", &handled);
}

// The dialogs open over the window now.
inline std::vector<Gtk::Dialog*> openDialogs() {
  std::vector<Gtk::Dialog*> dialogs;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (auto* dialog = dynamic_cast<Gtk::Dialog*>(window); dialog && dialog->get_visible())
      dialogs.push_back(dialog);
  }
  return dialogs;
}

// The button under `root` whose label is `text`, or null.
inline Gtk::Button* labelled(Gtk::Widget& root, const std::string& text) {
  for (Gtk::Button* button : findAll<Gtk::Button>(root)) {
    if (button->get_label() == text)
      return button;
  }
  return nullptr;
}

// Loopback Yandex Disk and Google Drive fakes, with the environment pointing the app at them;
// set up before the application starts, so its clients use them.
struct FakeClouds {
  fakes::FakeYandexDisk yandex;
  fakes::FakeGoogleDrive google;
  ScopedEnv yandexDisk{"ZORVAPP_YANDEX_DISK_URL", yandex.baseUrl().c_str()};
  ScopedEnv yandexLogin{"ZORVAPP_YANDEX_LOGIN_URL", yandex.baseUrl().c_str()};
  ScopedEnv yandexAvatar{"ZORVAPP_YANDEX_AVATAR_URL", yandex.baseUrl().c_str()};
  ScopedEnv googleDrive{"ZORVAPP_GOOGLE_DRIVE_URL", google.driveUrl().c_str()};
  ScopedEnv googleUpload{"ZORVAPP_GOOGLE_UPLOAD_URL", google.uploadUrl().c_str()};
  ScopedEnv googleApi{"ZORVAPP_GOOGLE_API_URL", google.baseUrl().c_str()};
  ScopedEnv googleToken{"ZORVAPP_GOOGLE_TOKEN_URL", google.tokenUrl().c_str()};
  ScopedEnv relay{"ZORVAPP_AUTH_RELAY_URL", google.baseUrl().c_str()};
};

// The application over a fresh data folder with the cloud fakes.
class AuthTest : private FakeClouds, public DropListTest {
 protected:
  static AuthListCubit& accounts() { return services().get<AuthListCubit>(); }
  static AuthCurrentCubit& current() { return services().get<AuthCurrentCubit>(); }

  fakes::FakeYandexDisk& yandexFake() { return yandex; }

  // A stored account of the fakes' users, with a secret key so it can become current.
  AuthDoc addAccount(DiskType disk, const std::string& login) {
    const bool isGoogle = disk == DiskType::google;
    AuthDoc account =
        AuthDoc::init(std::nullopt, disk, login,
                      isGoogle ? std::optional<std::string>("google-refresh") : std::nullopt,
                      isGoogle ? "google-access" : "yandex-token");
    account.key = "account secret key of " + login;
    blockOn(accounts().updateToken(account));
    pumpEvents();
    return account;
  }

  void makeCurrent(const AuthDoc& account) {
    blockOn(current().setAndWait(account));
    pumpEvents();
  }
};

}  // namespace zorv::testing
