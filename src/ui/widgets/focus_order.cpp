/*
 * Finds the part that holds the focus, lets it move the focus within itself, and otherwise tries
 * the parts after it until one accepts.
 */
#include "ui/widgets/focus_order.h"

#include <gtkmm/window.h>

#include <algorithm>

namespace zorv {

bool moveFocusInOrder(const std::vector<Gtk::Widget*>& order, Gtk::DirectionType direction) {
  std::vector<Gtk::Widget*> parts;
  std::copy_if(order.begin(), order.end(), std::back_inserter(parts),
               [](Gtk::Widget* part) { return part != nullptr; });
  if (parts.empty())
    return false;
  // Reversing lets the loops below run forward either way: with A, B, C and the focus in B,
  // Shift+Tab visits C, B, A and so goes on to A.
  if (direction == Gtk::DIR_TAB_BACKWARD)
    std::reverse(parts.begin(), parts.end());
  const auto* window = dynamic_cast<const Gtk::Window*>(parts.front()->get_toplevel());
  const Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
  // Stays at the first part when none of them holds the focus.
  auto next = parts.begin();
  for (auto part = parts.begin(); focus != nullptr && part != parts.end(); ++part) {
    if (focus == *part || focus->is_ancestor(**part)) {
      // First within the part itself, which knows the order of its own controls.
      if ((*part)->child_focus(direction))
        return true;
      next = part + 1;
      break;
    }
  }
  for (; next != parts.end(); ++next) {
    if ((*next)->is_visible() && (*next)->is_sensitive() && (*next)->child_focus(direction))
      return true;
  }
  return false;
}

}  // namespace zorv
