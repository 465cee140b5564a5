#pragma once

#include <gtkmm/widget.h>

#include <functional>
#include <optional>
#include <string>

#include "documents/config_map_item.h"

namespace zorv {

// Puts an input into the form's look: an outlined border with the field's label.
using ConfigMapDecoration =
    std::function<Gtk::Widget*(const std::string& label, Gtk::Widget& input)>;

struct ConfigMapInputParams {
  ConfigMapItem field{};
  // The stored text; a text that does not read as the kind shows as an empty input, no choice,
  // off or an empty list.
  std::optional<std::string> stored{};
  std::string label{};
  // Hears every edit as the new stored text.
  std::function<void(const std::string& stored)> onChanged{};
  ConfigMapDecoration decorate{};
};

// The managed input of the field's kind; a kind without an input gets a placeholder box with
// the kind's name.
Gtk::Widget* makeConfigMapInput(const ConfigMapInputParams& params);

}  // namespace zorv
