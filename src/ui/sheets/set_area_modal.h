#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/gesture.h>
#include <gtkmm/image.h>

#include <functional>
#include <optional>
#include <string>

#include "documents/areas_group.h"
#include "documents/doc_enums.h"
#include "documents/grouped_areas.h"
#include "documents/ordered_map.h"
#include "documents/text_set.h"

namespace zorv {

// The area sheet: a line for a new area (which also filters the list), the current area, "every
// area" when allowed, and the known areas, narrowed by the chosen area group. Taps hand the
// area to `onSelect`; the caller decides what follows.
class SetAreaModal : public Gtk::Box {
 public:
  struct Params {
    std::optional<DocType> type{};  // none: no counts
    std::string currentArea{};
    std::function<void(const std::string&)> onSelect{};
    bool showCounts = false;
    bool allowAll = false;
  };

  explicit SetAreaModal(Params params);

 private:
  Gtk::Widget* makeGroupButton();
  void selectGroup(std::optional<AreasGroup> group);
  void showAreas();
  Gtk::Widget* areaRow(const std::string& icon, const std::string& text) const;
  std::string countedText(const std::string& text, const std::string& area) const;

  Params params_;
  TextSet known_;
  GroupedAreas groups_;
  OrderedMap<std::string, int> counts_;
  std::string filterText_;
  std::optional<AreasGroup> group_;
  Gtk::Box areas_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Image groupIcon_;
  Glib::RefPtr<Gtk::Gesture> longPress_;
};

}  // namespace zorv
