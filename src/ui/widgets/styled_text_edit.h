#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <functional>
#include <string>

namespace zorv {

// Text edited in place: shows the value, or its hint in the hint colour when empty; a tap turns
// it into a focused field with the same limit. Every change is reported; Enter removes the focus
// and the text is shown again.
class StyledTextEdit : public Gtk::Stack {
 public:
  struct Params {
    std::string value{};
    std::string hintKey{};
    int maxLength = 0;  // 0: no limit
    std::function<void(const std::string&)> onChanged{};
  };

  explicit StyledTextEdit(Params params);

 private:
  void showValue();
  void startEditing();

  Params params_;
  Gtk::Button view_;
  Gtk::Label text_;
  Gtk::Entry entry_;
};

}  // namespace zorv
