#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/textview.h>

#include <functional>
#include <string>

#include "documents/json.h"
#include "structured/index_list_model.h"

namespace zorv {

// The translated name of an entry field, also its placeholder ("delete" has none and reads as
// given).
std::string indexFieldName(std::string_view field);

// The fields of one index-list entry laid out by which fields the settings show. Edits are
// reported as the whole changed entry; the form never rebuilds itself. The list may destroy the
// form in answer to a menu action or a key, so it must run such changes after the handler.
class IndexForm : public Gtk::Box {
 public:
  struct Params {
    Json entry = Json::object();
    IndexSettings settings{};
    double textScale = 1;
    double lineHeight = 1.3;
    std::function<void(const Json&)> onChanged{};
    std::function<void()> onCopy{};
    std::function<void()> onAddBelow{};
    std::function<void()> onDelete{};
  };

  explicit IndexForm(Params params);

  void focusTitle();

 private:
  bool shown(std::string_view field) const;
  void set(std::string_view key, Json value);
  Gtk::Entry& textEntry(std::string_view field, const std::string& value);
  Gtk::Widget& countField(int width);
  Gtk::Widget& dateField(int width);
  Gtk::Box& linkRow();
  Gtk::Widget& descriptionField();
  Gtk::Widget& entryMenu();
  void addMenuEntry(Gtk::Box& entries, const char* key, bool destructive,
                    std::function<void()> action);
  bool onTitleKey(GdkEventKey* event);
  bool hasOtherContent();
  void showOpenButton();

  Params params_;
  Gtk::Entry* title_ = nullptr;
  Gtk::Entry* link_ = nullptr;
  Gtk::Button* open_ = nullptr;
  Gtk::Popover menu_;
};

}  // namespace zorv
