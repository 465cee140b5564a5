#pragma once

#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/gesture.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/config_map.h"
#include "documents/json.h"
#include "ui/config_map/config_map_inputs.h"

namespace zorv {

// Edits a config map: one input per present field, each with a delete button, and a button
// that opens the list of absent fields to add one. A long press (or right click) on that button
// locks the list open. Every change reports the whole map.
class ConfigMapForm : public Gtk::Box {
 public:
  struct Params {
    std::vector<ConfigMapItem> fields{};
    Json initial = Json::object();
    std::function<void(const ConfigMap&)> onChanged{};
    // Field name → shown label; also asked for "hideList", "addFields" and "deleteField".
    std::function<std::string(const std::string&)> label{};
    // Field name → icon name, "" for none.
    std::function<std::string(const std::string&)> icon{};
    ConfigMapDecoration decorate{};
    // An input of the form's own for a field, or null for the input of its kind.
    std::function<Gtk::Widget*(const ConfigMapInputParams&)> customInput{};
    int spacing = 8;
    double fontSize = 14;
    int fontWeight = 400;
  };

  explicit ConfigMapForm(Params params);

  const ConfigMap& map() const { return map_; }
  bool addListOpen() const { return open_ || locked_; }
  bool locked() const { return locked_; }

 private:
  void rebuild();
  void scheduleRebuild();
  Gtk::Widget* addButton();
  Gtk::Widget* addRow(const ConfigMapItem& field);
  Gtk::Widget* fieldRow(const ConfigMapItem& field);
  void changed();
  void toggleLock();

  Params params_;
  ConfigMap map_;
  bool open_ = false;
  bool locked_ = false;
  Glib::RefPtr<Gtk::CssProvider> css_;
  std::vector<Glib::RefPtr<Gtk::Gesture>> gestures_;
  bool rebuildScheduled_ = false;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace zorv
