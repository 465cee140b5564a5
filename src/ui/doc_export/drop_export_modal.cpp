/*
 * Binds the export sheet to one drop and closes the bottom sheet when the export is done.
 */
#include "ui/doc_export/drop_export_modal.h"

#include <string>
#include <utility>

#include "notes/drop_edit_cubit.h"
#include "runtime/service_registry.h"
#include "storage/store_lookup.h"
#include "ui/doc_export/file_chooser_save.h"
#include "ui/navigate/bottom_sheet.h"

namespace zorv {

// The id is read when the sheet is built, so a later change of the editor's state does not alter
// what is exported. The unnamed flag is the titles switch.
DropExportModal::DropExportModal(FilePicker picker)
    : DocExportModal(
          [id = services().get<DropEditCubit>().state().id,
           save = fileChooserSave(std::move(picker))](AppMimeTypes kind, bool internal, bool,
                                                      ExportProgress progress) {
            return exportDropDocument(
                getStore<DropDoc>(), id, kind,
                {.internal = internal, .saveExternal = save, .progress = std::move(progress)});
          },
          [] { closeBottomSheet(); }) {}

}  // namespace zorv
