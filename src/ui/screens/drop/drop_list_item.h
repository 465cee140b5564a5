#pragma once

#include <gtkmm/button.h>
#include <gtkmm/gesture.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "notes/drop_list_row.h"

namespace zorv {

// A drop in a list: a rounded tile with its icons, title and preview. A click opens the drop;
// a long press, a right click or the menu key opens its actions, for which the drop is read
// from the store; Delete moves it to the trash, with "Undo" in the message bar. On the sort
// screen a click opens the actions instead.
class DropListItem : public Gtk::Button {
 public:
  struct Params {
    std::shared_ptr<const DropListRow> row{};
    // The leading lines of the drop's text (DropListCubit::previewText).
    std::string preview{};
    bool isSortable = false;
    // The date line is shown only when true.
    std::optional<bool> showOccurred{};
    // The flow whose list shows the drop; the actions then offer to take it out.
    std::optional<std::string> flowId{};
    bool showArea = false;
    std::function<void()> onChanged{};
  };

  explicit DropListItem(Params params);

  // The look of a document tile in a list, for this and the other list rows.
  static void styleAsTile(Gtk::Widget& tile);

 private:
  void openActions();

  Params params_;
  Glib::RefPtr<Gtk::Gesture> longPress_;
};

}  // namespace zorv
