#pragma once

#include "import_export/doc_export.h"
#include "ui/screens/data/file_picker.h"

namespace zorv {

// Saves a document where the user picks in the save dialog (title "data.saveFileDialog.title",
// the file's name proposed): the chosen path, or none when the user cancels or the file cannot
// be written.
ExternalSave fileChooserSave(FilePicker picker);

}  // namespace zorv
