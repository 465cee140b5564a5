#pragma once

#include <gtkmm/dialog.h>

#include <functional>
#include <string>
#include <vector>

namespace zorv {

// A modal dialog over the main window whose width and padding follow the window width. The
// children are stacked vertically, start-aligned. The dialog deletes itself when closed
// (Escape, the close button or `response`).
Gtk::Dialog& openBaseDialog(const std::vector<Gtk::Widget*>& children);

// Title, body and a right-aligned row of the given buttons plus a close button
// ("app.ux.closeLabel").
Gtk::Dialog& openInfoDialog(const std::vector<Gtk::Widget*>& buttons, const std::string& body,
                            const std::string& title);

// Asks before a destructive action: title, body and button label are the translations of
// `keyPrefix` + ".title", ".body" and ".buttonLabel". The button runs the action and closes.
Gtk::Dialog& actionAcceptDialog(std::function<void()> action, const std::string& keyPrefix,
                                const std::string& iconName = {});

}  // namespace zorv
