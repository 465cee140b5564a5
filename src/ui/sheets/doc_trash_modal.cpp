/*
 * Builds the sheet for a document in the trash, with one row to restore it and one to delete it
 * for good. forDrop and forFlow bind both actions to the document's id through changeDrop or
 * changeFlow, and the constructor connects them to rows that write and then close the sheet. The
 * delete row can only be used while the warning switch above it is on.
 */
#include "ui/sheets/doc_trash_modal.h"

#include <utility>

#include "app/translations.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/drop_changer.h"
#include "ui/sheets/flow_changer.h"
#include "ui/sheets/sheet_row.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv {

DocTrashModal* DocTrashModal::forDrop(const std::string& id) {
  // Both functions copy the id, so the caller's string need not outlive this call.
  return Gtk::make_managed<DocTrashModal>(
      Key{}, Changes{
                 .restore =
                     [id] {
                       changeDrop(id, [](ChangeWith<DropDoc>& drop) { return drop.withRestore(); });
                     },
                 .deleteForever =
                     [id] {
                       changeDrop(id,
                                  [](ChangeWith<DropDoc>& drop) { return drop.deleteForever(); });
                     },
             });
}

DocTrashModal* DocTrashModal::forFlow(const std::string& id) {
  return Gtk::make_managed<DocTrashModal>(
      Key{}, Changes{
                 .restore =
                     [id] {
                       changeFlow(id, [](ChangeWith<FlowDoc>& flow) { return flow.withRestore(); });
                     },
                 .deleteForever =
                     [id] {
                       changeFlow(id,
                                  [](ChangeWith<FlowDoc>& flow) { return flow.deleteForever(); });
                     },
             });
}

DocTrashModal::DocTrashModal(Key, Changes changes)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), changes_(std::move(changes)) {
  pack_start(*sheetRow("document-revert-symbolic", tr("doc.trash.restore"),
                       [this] {
                         // The change starts before the close, because changes_ belongs to the
                         // sheet being closed.
                         changes_.restore();
                         closeBottomSheet();
                       }),
             Gtk::PACK_SHRINK);
  // The handler reads deleteRow_ when the switch is moved, not now, which is why the switch can be
  // built before the row it controls. Turning it off again locks the row again.
  pack_start(*Gtk::make_managed<ToggleValueTile>(ToggleValueTile::Params{
                 .icon = "dialog-warning-symbolic",
                 .title = "doc.list.forever",
                 .onChanged = [this](bool on) { deleteRow_->set_sensitive(on); },
             }),
             Gtk::PACK_SHRINK);
  deleteRow_ = sheetRow("edit-delete-symbolic", tr("doc.list.deleteForever"), [this] {
    changes_.deleteForever();
    closeBottomSheet();
  });
  // Deleting for ever cannot be undone: it waits for the switch.
  deleteRow_->set_sensitive(false);
  pack_start(*deleteRow_, Gtk::PACK_SHRINK);
  set_margin_top(8);
  set_margin_bottom(8);
}

}  // namespace zorv
