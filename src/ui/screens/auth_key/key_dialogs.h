#pragma once

#include <gtkmm/dialog.h>

#include <functional>
#include <string>

namespace zorv {

// A base dialog with the title, the QR code of `text` encrypted with a password typed in it,
// and a close button. `fileName` proposes the name of the key file.
Gtk::Dialog& openQrDialog(std::function<std::string()> fileName, const std::string& text,
                          const std::string& title);

// A base dialog with the title and a field that opens the transfer message `text` with a
// password; `onKey` gets the secret key when the user applies it.
Gtk::Dialog& openDecryptDialog(const std::string& text,
                               std::function<void(const std::string&)> onKey,
                               const std::string& title);

}  // namespace zorv
