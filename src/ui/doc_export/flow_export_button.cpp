/*
 * Ties an app bar button to the export sheet of one flow.
 */
#include "ui/doc_export/flow_export_button.h"

#include <utility>

#include "app/translations.h"
#include "ui/doc_export/flow_export_modal.h"
#include "ui/navigate/bottom_sheet.h"

namespace zorv {

FlowExportButton::FlowExportButton(std::string flowId)
    : AppBarButton({.icon = "folder-download-symbolic",
                    .onPressed =
                        [flowId = std::move(flowId)] {
                          // Each press builds a new sheet with its own copy of the id, so the
                          // button can be used again.
                          openBottomSheet(Gtk::make_managed<FlowExportModal>(
                              flowId, [] { closeBottomSheet(); }));
                        },
                    .tooltip = tr("flow.export")}) {}

}  // namespace zorv
