#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/gesture.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>

#include "notes/drop_list_drawer_cubit.h"
#include "runtime/subscription.h"

namespace zorv {

// The side drawer of the drop list: theme, read-only mode and settings at the top, then the
// flows, the reading list, the trash, the information screens and the version.
class DropListDrawer : public Gtk::Box {
 public:
  // `onClose` hides the drawer; entries that lead elsewhere call it before they go.
  explicit DropListDrawer(std::function<void()> onClose);

 private:
  Gtk::Widget* header();
  Gtk::Widget* flowsEntry();
  Gtk::Widget* dropHelperEntry();
  Gtk::Widget* trashEntry();
  // Closes the drawer, then goes to one of the data screens.
  Gtk::Widget* dataEntry(const char* icon, const char* key, std::function<void()> go);
  Gtk::Widget* infoEntry();
  Gtk::Widget* versionEntry();
  void showReadonly(bool readonly);

  std::function<void()> onClose_;
  // The open section of the sync entries; a drawer is built anew, with nothing open, each time
  // it opens.
  DropListDrawerCubit sections_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box entries_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button readonlyButton_;
  Gtk::Image readonlyIcon_;
  Gtk::Label helperCount_;
  Glib::RefPtr<Gtk::Gesture> infoLongPress_;
  Subscription settings_;
  Subscription helperList_;
};

}  // namespace zorv
