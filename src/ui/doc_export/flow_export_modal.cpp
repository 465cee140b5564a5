/*
 * Binds the export sheet to one flow id and supplies the stores its export needs.
 */
#include "ui/doc_export/flow_export_modal.h"

#include <utility>

#include "storage/store_lookup.h"
#include "ui/doc_export/file_chooser_save.h"

namespace zorv {

FlowExportModal::FlowExportModal(std::string flowId, std::function<void()> onClose,
                                 FilePicker picker)
    : DocExportModal(
          [id = std::move(flowId), save = fileChooserSave(std::move(picker))](
              AppMimeTypes kind, bool internal, bool showTitles, ExportProgress progress) {
            // The stores are looked up when an entry is pressed, not when the sheet is built. save
            // is copied, so the closure keeps its own.
            return exportFlowDocument(
                getStore<FlowDoc>(), getStore<DropDoc>(), id, kind, showTitles,
                {.internal = internal, .saveExternal = save, .progress = std::move(progress)});
          },
          std::move(onClose)) {}

}  // namespace zorv
