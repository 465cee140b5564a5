#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/searchentry.h>

#include <functional>
#include <string>

#include "structured/index_list_model.h"

namespace zorv {

// Add, search, check filter, clear (only while a filter is active) and menu, left to right.
class IndexListToolbar : public Gtk::Box {
 public:
  struct Params {
    std::function<void()> onAdd{};
    std::function<void(const std::string&)> onSearch{};
    std::function<void()> onCycleCheck{};
    std::function<void()> onClear{};
    std::function<void()> onMenu{};
  };

  explicit IndexListToolbar(Params params);

  // Follows the model's filters; the search text is set without being reported back.
  void showFilters(CheckFilter filter, const std::string& search, bool active);

 private:
  Gtk::Button& iconButton(const char* icon, const std::string& name, std::function<void()> action);

  Params params_;
  Gtk::SearchEntry search_;
  Gtk::Button* check_ = nullptr;
  Gtk::Button* clear_ = nullptr;
  bool following_ = false;
};

}  // namespace zorv
