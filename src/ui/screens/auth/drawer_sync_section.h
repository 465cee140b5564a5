#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/gesture.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "notes/drop_list_drawer_cubit.h"
#include "runtime/subscription.h"

namespace zorv {

// The drawer's sync entries: the queue entry (its length; a long press opens or closes the
// section), the remote deletions held for consent with the button that lets them through once,
// and, while the section is open, the sync commands, the Google Drive ones only while the
// current disk is a Google Drive.
class DrawerSyncSection : public Gtk::Box {
 public:
  explicit DrawerSyncSection(DropListDrawerCubit& sections);

 private:
  Gtk::Widget* syncTile();
  Gtk::Widget* heldRow();
  void showQueue();
  void showOpened();
  void showDisk();
  void showHeld();

  DropListDrawerCubit& sections_;
  Gtk::Button syncButton_;
  Gtk::Image syncIcon_;
  Gtk::Label syncLabel_;
  Gtk::Image joinIcon_;
  Gtk::Box held_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label heldLabel_;
  Gtk::Box commands_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box googleCommands_{Gtk::ORIENTATION_VERTICAL};
  Glib::RefPtr<Gtk::Gesture> longPress_;
  Subscription queue_;
  Subscription opened_;
  Subscription current_;
  Subscription heldState_;
};

}  // namespace zorv
