#pragma once

#include <functional>
#include <string>

#include "documents/flow_doc.h"
#include "documents/json.h"
#include "ui/config_map/config_map_form.h"
#include "ui/screens/data/file_picker.h"

namespace zorv {

// The book settings of a flow: the config-map form over the book fields with their labels,
// icons and outlined inputs; the cover is chosen from an image file and the language from the
// interface languages and the system's. Every change hands over the settings' stored texts.
class FlowBookForm : public ConfigMapForm {
 public:
  FlowBookForm(const FlowDoc& flow, double fontSize, std::function<void(const Json&)> onChanged,
               FilePicker picker = nativeFilePicker());
};

// The shown name of a book field ("title", "authors", ...), also of the form's own texts.
std::string bookFieldLabel(const std::string& name);

// The flow's body as the stored texts of its book fields.
Json flowBodyConfigJson(const FlowBody& body);

}  // namespace zorv
