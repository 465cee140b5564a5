/*
 * Builds a menu entry that asks first and then starts a background task. The task takes the drop
 * out of the reading list, through the editor if the drop is open and through the store otherwise,
 * then reloads the helper's list and closes the sheet.
 */
#include "ui/screens/drop/remove_drop_from_read_in.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <utility>

#include "app/translations.h"
#include "documents/drop_doc.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_edit_cubit.h"
#include "notes/drop_edit_rules.h"
#include "notes/drop_helper_cubit.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "runtime/task.h"
#include "storage/store.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/dialogs.h"

namespace zorv {

namespace {

// The id is taken by value, as the task may still run when the dialog and the entry are gone.
Task<void> removeFromReadingList(std::string dropId) {
  auto& registry = services();
  auto& editor = registry.get<DropEditCubit>();
  // Read when the task runs, so it is the filter's area after the user has accepted, not the one
  // from when the entry was built.
  const std::string area = registry.get<DocFilterCubit>().state().area;
  if (editor.latest().id == dropId) {
    // The open drop is saved through its editor, so a pending save cannot bring the area back.
    editor.setReadIn(readInWithout(editor.latest().readIn, area));
  } else {
    auto remove = removeDropFromReadIn(registry.get<Store<DropDoc>>(), dropId, area);
    co_await std::move(remove);
  }
  // A removal through the store has been awaited by now, so the reload starts only after it has
  // finished.
  auto reload = registry.get<DropHelperCubit>().reloadList();
  co_await std::move(reload);
  closeBottomSheet();
}

}  // namespace

RemoveDropFromReadIn::RemoveDropFromReadIn(std::string dropId) : dropId_(std::move(dropId)) {
  set_relief(Gtk::RELIEF_NONE);
  const std::string text = tr("drop.removeFromReadIn");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("list-remove-symbolic", Gtk::ICON_SIZE_BUTTON);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  add(*row);
  get_accessible()->set_name(text);
  signal_clicked().connect([this] {
    // The action holds a copy of the id instead of this, so it does not need the entry to exist
    // when the user answers.
    actionAcceptDialog([dropId = dropId_] { spawn(removeFromReadingList(dropId)); },
                       "drop.deleteFromReadInAcceptDialog");
  });
}

}  // namespace zorv
