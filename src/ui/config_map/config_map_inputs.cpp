/*
 * Builds the GTK input that edits one config map value and turns each edit back into stored text.
 * makeConfigMapInput picks a builder by the field's type. Where a builder connects a change
 * handler itself, it fills the widget from the stored text first, so filling reports nothing.
 * Texts and choices are reported as JSON strings, numbers as the typed characters, switches as
 * true or false. The widgets are managed, so the container they are added to owns them.
 */
#include "ui/config_map/config_map_inputs.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <algorithm>
#include <memory>

#include "documents/config_map_utils.h"
#include "documents/json.h"
#include "ui/config_map/config_map_strings_input.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv {

namespace {

// Lines a multi-line input shows at least and at most before it scrolls.
constexpr int kMinLines = 4;
constexpr int kMaxLines = 6;

// The accessible name goes on the input itself, not on a wrapper that decorate may return. Without
// a decorate callback the bare input is returned.
Gtk::Widget* decorated(const ConfigMapInputParams& params, Gtk::Widget& input) {
  input.get_accessible()->set_name(params.label);
  return params.decorate ? params.decorate(params.label, input) : &input;
}

// An absent value and a text that parseString rejects both end as "", so the builders do not tell
// them apart.
std::string decodedText(const std::optional<std::string>& stored) {
  return stored ? ConfigMapUtils::parseString(*stored).value_or("") : "";
}

Gtk::Widget* textInput(const ConfigMapInputParams& params) {
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  entry->set_text(decodedText(params.stored));
  // The handler copies onChanged, since params is only borrowed for this call while the entry
  // lives on. An edit calls it unchecked, so it must be set.
  entry->signal_changed().connect([entry, onChanged = params.onChanged] {
    // Typing hi reports "hi" with its quotes, because dump writes a JSON string.
    onChanged(Json(std::string(entry->get_text())).dump());
  });
  return decorated(params, *entry);
}

Gtk::Widget* multilineInput(const ConfigMapInputParams& params) {
  auto* view = Gtk::make_managed<Gtk::TextView>();
  view->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  view->set_accepts_tab(false);
  view->get_buffer()->set_text(decodedText(params.stored));
  view->get_buffer()->signal_changed().connect([view, onChanged = params.onChanged] {
    // Line breaks become \n escapes inside the JSON string.
    onChanged(Json(std::string(view->get_buffer()->get_text())).dump());
  });
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*view);
  // Lines of the view's font, measured once it has a layout.
  const int line = std::max(
      16, view->create_pango_layout("Ag")->get_logical_extents().get_height() / PANGO_SCALE);
  // With a line of 18 pixels the view starts 72 pixels high, grows with its text up to 108 and
  // scrolls after that. Propagating the natural height is what lets it grow.
  scroll->set_min_content_height(line * kMinLines);
  scroll->set_max_content_height(line * kMaxLines);
  scroll->set_propagate_natural_height(true);
  // The text view takes the focus, so it gets the name; decorated() would name the scroller
  // instead.
  view->get_accessible()->set_name(params.label);
  return params.decorate ? params.decorate(params.label, *scroll) : scroll;
}

Gtk::Widget* selectInput(const ConfigMapInputParams& params) {
  auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
  if (params.field.options) {
    for (const auto& [key, label] : *params.field.options)
      combo->append(key, label);
  }
  const std::string chosen = decodedText(params.stored);
  // A stored key that is not among the options leaves the combo without a choice, and nothing is
  // reported until the user picks one.
  if (params.field.options && params.field.options->contains(chosen))
    combo->set_active_id(chosen);
  // Shared so that the handler remembers the last key between calls. With a stored, picking b
  // reports "b" and moves current to b; picking b again reports nothing.
  auto current = std::make_shared<std::string>(chosen);
  combo->signal_changed().connect([combo, current, onChanged = params.onChanged] {
    const std::string id = combo->get_active_id();
    if (id.empty() || id == *current)
      return;
    *current = id;
    onChanged(Json(id).dump());
  });
  return decorated(params, *combo);
}

Gtk::Widget* numberInput(const ConfigMapInputParams& params, bool decimal) {
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  entry->set_input_purpose(decimal ? Gtk::INPUT_PURPOSE_NUMBER : Gtk::INPUT_PURPOSE_DIGITS);
  const std::string stored = params.stored.value_or("");
  // A stored text that fails the check is not shown, but no change is reported for it.
  if (ConfigMapUtils::isNumberInput(stored, decimal))
    entry->set_text(stored);
  // Runs before the entry's own insert handler (after = false), so stopping the emission keeps the
  // text out. The check takes the whole text as it would become: 12 with 5 typed at position 1 is
  // tested as 152.
  entry->signal_insert_text().connect(
      [entry, decimal](const Glib::ustring& text, int* position) {
        Glib::ustring next = entry->get_text();
        next.insert(static_cast<Glib::ustring::size_type>(*position), text);
        if (!ConfigMapUtils::isNumberInput(next.raw(), decimal))
          g_signal_stop_emission_by_name(entry->gobj(), "insert-text");
      },
      false);
  // Numbers are reported as typed, without JSON quotes; an emptied entry reports an empty text.
  entry->signal_changed().connect(
      [entry, onChanged = params.onChanged] { onChanged(entry->get_text()); });
  return decorated(params, *entry);
}

// Connects no handler, so a field of such a kind keeps its stored value.
Gtk::Widget* placeholder(const ConfigMapInputParams& params) {
  auto* label = Gtk::make_managed<Gtk::Label>(std::string(configMapTypeName(params.field.type)));
  auto* frame = Gtk::make_managed<Gtk::Frame>();
  frame->add(*label);
  frame->set_size_request(-1, 48);
  return decorated(params, *frame);
}

}  // namespace

Gtk::Widget* makeConfigMapInput(const ConfigMapInputParams& params) {
  const std::string stored = params.stored.value_or("");
  switch (params.field.type) {
    case ConfigMapTypes::string:
      return textInput(params);
    case ConfigMapTypes::multiline:
      return multilineInput(params);
    case ConfigMapTypes::select:
      return selectInput(params);
    case ConfigMapTypes::boolean:
      // Neither this tile nor the check box below goes through decorate; both carry the label
      // themselves.
      return Gtk::make_managed<ToggleValueTile>(ToggleValueTile::Params{
          .title = params.label,
          .isKey = false,
          .value = ConfigMapUtils::parseBool(stored),
          .onChanged = [onChanged =
                            params.onChanged](bool on) { onChanged(on ? "true" : "false"); },
      });
    case ConfigMapTypes::checkbox: {
      auto* check = Gtk::make_managed<Gtk::CheckButton>(params.label);
      check->set_active(ConfigMapUtils::parseBool(stored));
      check->signal_toggled().connect([check, onChanged = params.onChanged] {
        onChanged(check->get_active() ? "true" : "false");
      });
      return check;
    }
    case ConfigMapTypes::strings:
    case ConfigMapTypes::stringList: {
      // One border around the whole list.
      auto* list = Gtk::make_managed<ConfigMapStringsInput>(ConfigMapStringsInput::Params{
          .stored = stored,
          .label = params.label,
          .onChanged = params.onChanged,
      });
      return params.decorate ? params.decorate(params.label, *list) : list;
    }
    case ConfigMapTypes::integerInput:
      return numberInput(params, false);
    case ConfigMapTypes::decimalInput:
      return numberInput(params, true);
    // Naming these kinds instead of using a default lets the compiler warn when a new kind has no
    // case.
    case ConfigMapTypes::integer:
    case ConfigMapTypes::decimal:
    case ConfigMapTypes::integers:
    case ConfigMapTypes::integerList:
    case ConfigMapTypes::decimals:
      break;
  }
  return placeholder(params);
}

}  // namespace zorv
