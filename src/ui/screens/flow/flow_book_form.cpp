/*
 * Sets up the general config map form for the book data of a flow. The flow's body goes in as JSON
 * and each change comes out as JSON through onChanged. The helpers above the constructor supply
 * the fields, labels, icons and frames, and the cover alone gets an input of its own.
 */
#include "ui/screens/flow/flow_book_form.h"

#include <glib.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>

#include <map>
#include <utility>

#include "app/book_languages.h"
#include "app/translations.h"
#include "documents/app_rules.h"
#include "documents/epub_fields.h"
#include "ui/screens/flow/cover_image_input.h"

namespace zorv {

namespace {

std::string fieldIcon(const std::string& name) {
  static const std::map<std::string, std::string, std::less<>> kIcons = {
      {"title", "insert-text-symbolic"},
      {"authors", "system-users-symbolic"},
      {"identifier", "dialog-information-symbolic"},
      {"language", "preferences-desktop-locale-symbolic"},
      {"description", "text-x-generic-symbolic"},
      {"cssContent", "color-select-symbolic"},
      {"coverImage", "image-x-generic-symbolic"},
      {"navigationTitle", "format-justify-left-symbolic"},
      {"navigationInSpine", "view-list-bullet-symbolic"},
  };
  const auto icon = kIcons.find(name);
  // A name without an entry gets an empty icon name.
  return icon == kIcons.end() ? "" : icon->second;
}

// An outlined border with the label in it.
Gtk::Widget* outlined(const std::string& label, Gtk::Widget& input) {
  auto* frame = Gtk::make_managed<Gtk::Frame>(label);
  frame->set_shadow_type(Gtk::SHADOW_ETCHED_IN);
  input.set_margin_start(6);
  input.set_margin_end(6);
  input.set_margin_bottom(6);
  frame->add(input);
  return frame;
}

// Works on its own copy of the field list and fills in the language choices on each call, because
// they depend on the system and on the language the app shows at that moment.
std::vector<ConfigMapItem> bookFields() {
  std::vector<ConfigMapItem> fields = epubFields();
  // GLib owns this list, so it is not freed here. It is sorted by preference and ends with a null
  // pointer: a German system may give de_DE.UTF-8 first, then de_DE and de. Only the first name is
  // used.
  const char* const* systemLanguages = g_get_language_names();
  const std::string system = systemLanguages[0] != nullptr ? systemLanguages[0] : "";
  std::vector<std::string> appLanguages(appLangs().begin(), appLangs().end());
  for (auto& field : fields) {
    if (field.name == "language")
      field.options =
          bookLanguageOptions(appLanguages, system, currentTranslations().languageCode());
  }
  return fields;
}

}  // namespace

std::string bookFieldLabel(const std::string& name) {
  // The texts of the fields sit under one prefix.
  return tr(std::string("flow") + ".body." + name);
}

// Entries without a value are left out rather than written as null, while an empty text is kept. A
// body with the title "A" and unset authors gives an object with the title alone.
Json flowBodyConfigJson(const FlowBody& body) {
  Json json = Json::object();
  for (const auto& [name, text] : body) {
    if (text)
      json[name] = *text;
  }
  return json;
}

// The given onChanged is moved into a wrapper that turns the form's map into JSON. It is called
// without a check, so it must be set.
FlowBookForm::FlowBookForm(const FlowDoc& flow, double fontSize,
                           std::function<void(const Json&)> onChanged, FilePicker picker)
    : ConfigMapForm(ConfigMapForm::Params{
          .fields = bookFields(),
          .initial = flowBodyConfigJson(flow.body),
          .onChanged = [onChanged = std::move(onChanged)](
                           const ConfigMap& map) { onChanged(map.toConfigJson()); },
          .label = bookFieldLabel,
          .icon = fieldIcon,
          .decorate = outlined,
          .customInput =
              [picker = std::move(picker)](const ConfigMapInputParams& input) -> Gtk::Widget* {
            // For the other fields the answer is null, meaning no input is made here.
            if (input.field.name != "coverImage")
              return nullptr;
            // Puts the cover in the same labelled frame that decorate uses. The picker is copied
            // into the input, so the callback can be called again.
            return outlined(input.label,
                            *Gtk::make_managed<CoverImageInput>(CoverImageInput::Params{
                                .stored = input.stored.value_or(""),
                                .label = input.label,
                                .onChanged = input.onChanged,
                                .picker = picker,
                            }));
          },
          .spacing = 8,
          .fontSize = fontSize,
          .fontWeight = 400,
      }) {
  get_accessible()->set_name(tr("flow.body.form"));
}

}  // namespace zorv
