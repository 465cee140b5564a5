/*
 * Shows a list of texts as a column of entries and reports it as a JSON array. An edit runs in two
 * steps: rowEdited reports the non-empty texts at once, then an idle callback lets tidyRows delete
 * emptied rows and add the empty one at the end. entries_ holds the rows in screen order without
 * owning them, so a destroyed row must leave it too.
 */
#include "ui/config_map/config_map_strings_input.h"

#include <glibmm/main.h>
#include <gtkmm/entry.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "documents/config_map_utils.h"
#include "documents/json.h"

namespace zorv {

ConfigMapStringsInput::ConfigMapStringsInput(Params params)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), params_(std::move(params)) {
  // The array ["a","","b"] gives the rows a, b and one empty row.
  const auto items =
      ConfigMapUtils::parseStringList(params_.stored.empty() ? "[]" : params_.stored);
  for (const std::string& item : items.value_or(std::vector<std::string>{})) {
    if (!item.empty())
      addRow(item);
  }
  addRow("");
}

std::vector<std::string> ConfigMapStringsInput::rowTexts() const {
  std::vector<std::string> texts;
  for (const Gtk::Entry* entry : entries_)
    texts.push_back(entry->get_text());
  return texts;
}

void ConfigMapStringsInput::addRow(const std::string& text) {
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  entry->set_text(text);
  entry->get_accessible()->set_name(params_.label);
  // Connected after set_text, so filling a row does not count as an edit.
  entry->signal_changed().connect(sigc::mem_fun(*this, &ConfigMapStringsInput::rowEdited));
  entries_.push_back(entry);
  pack_start(*entry, Gtk::PACK_SHRINK);
  entry->show();
}

void ConfigMapStringsInput::rowEdited() {
  Json texts = Json::array();
  for (const Gtk::Entry* entry : entries_) {
    if (!entry->get_text().empty())
      texts.push_back(std::string(entry->get_text()));
  }
  params_.onChanged(texts.dump());
  // The entry whose signal runs now is not destroyed inside it.
  Glib::signal_idle().connect_once([this, life = std::weak_ptr<bool>(life_)] {
    // The box can be gone before the idle callback runs; life_ goes with it, which the weak
    // pointer shows.
    if (!life.expired())
      tidyRows();
  });
}

void ConfigMapStringsInput::tidyRows() {
  // Emptied rows go and one empty row stays at the end; a removed row hands its focus on.
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  const Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
  std::optional<std::size_t> refocus;
  // The last row is not tested. From a, empty, b, empty the second row goes, i stays 1 and now
  // points at b, which takes the focus if the removed row had it.
  for (std::size_t i = 0; i + 1 < entries_.size();) {
    if (!entries_[i]->get_text().empty()) {
      ++i;
      continue;
    }
    if (entries_[i] == focus)
      refocus = i;
    gtk_widget_destroy(GTK_WIDGET(entries_[i]->gobj()));
    entries_.erase(entries_.begin() + static_cast<long>(i));
  }
  if (entries_.empty() || !entries_.back()->get_text().empty())
    addRow("");
  if (refocus)
    entries_[std::min(*refocus, entries_.size() - 1)]->grab_focus();
}

}  // namespace zorv
