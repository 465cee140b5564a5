#pragma once

#include <gtkmm/box.h>

#include <functional>

#include "structured/index_list_model.h"

namespace zorv {

// One switch per field of an index list; the title stays on. Each change is reported at once.
class FieldSettingsSheet : public Gtk::Box {
 public:
  FieldSettingsSheet(IndexSettings settings, std::function<void(const IndexSettings&)> onChanged);

 private:
  IndexSettings settings_;
  std::function<void(const IndexSettings&)> onChanged_;
};

}  // namespace zorv
