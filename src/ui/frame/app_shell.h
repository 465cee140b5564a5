#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/revealer.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/navigate/router.h"

namespace zorv {

// The window's content: the page stack, with the message bar and the bottom sheet above it.
class AppShell : public Gtk::Overlay {
 public:
  AppShell();
  ~AppShell() override;

  Router& router() { return router_; }

  // A button of the message bar, such as "Undo"; it closes the bar when pressed.
  struct MessageAction {
    std::string label;
    std::function<void()> run;
  };

  // Shows a message bar for two seconds, replacing the one shown. With an action the bar stays
  // a few seconds longer, so there is time to reach its button (Ctrl+Z presses it too).
  void showMessage(const std::string& text, MessageAction action = {});
  bool messageShown() const;
  std::string messageText() const;

  // Shows `content` in a sheet rising from the bottom; a sheet already open is closed first.
  // `onClosed` runs once the sheet is gone, however it was closed.
  void openSheet(Gtk::Widget& content, std::function<void()> onClosed = {});
  void closeSheet();
  bool sheetOpen() const { return sheetContent_ != nullptr; }

  // The window's keys: Escape closes the sheet, Alt+Left goes back, Ctrl+Z outside text fields
  // runs the action of the message shown. True when handled.
  bool handleKey(const GdkEventKey* event);

 private:
  void hideMessage();
  void runMessageAction();
  void dropSheet(Gtk::Widget* scroller);

  Router router_;
  Gtk::Revealer messageRevealer_;
  Gtk::Box messageBar_;
  Gtk::Label messageLabel_;
  Gtk::Button messageAction_;
  std::function<void()> messageRun_;
  std::shared_ptr<bool> messageToken_;
  Gtk::EventBox sheetScrim_;
  Gtk::Box sheetBox_;
  Gtk::Widget* sheetContent_ = nullptr;
  Gtk::Widget* sheetScroller_ = nullptr;
  std::function<void()> sheetClosed_;
};

}  // namespace zorv
