#pragma once

#include "ui/doc_export/doc_export_modal.h"
#include "ui/screens/data/file_picker.h"

namespace zorv {

// The document export sheet of the drop open in the editor; its close operation closes the
// sheet. The drop titles switch has nothing to do for a single drop.
class DropExportModal : public DocExportModal {
 public:
  explicit DropExportModal(FilePicker picker = nativeFilePicker());
};

}  // namespace zorv
