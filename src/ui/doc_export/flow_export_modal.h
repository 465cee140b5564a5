#pragma once

#include <functional>
#include <string>

#include "ui/doc_export/doc_export_modal.h"
#include "ui/screens/data/file_picker.h"

namespace zorv {

// The document export sheet of a flow, with all three switches in play.
class FlowExportModal : public DocExportModal {
 public:
  FlowExportModal(std::string flowId, std::function<void()> onClose,
                  FilePicker picker = nativeFilePicker());
};

}  // namespace zorv
