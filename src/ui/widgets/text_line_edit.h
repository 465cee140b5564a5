#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <functional>
#include <string>

namespace zorv {

// A one-line field for a short name or a filter, with an optional leading button and an
// optional add button. Typing (and pasting) keeps only the pattern's characters, up to the
// maximum length; every change is reported lower-cased as filter text. Once the text has the
// minimum length, the add button (present when it has a label) or Enter hands it on lower-cased.
class TextLineEdit : public Gtk::Box {
 public:
  struct Params {
    std::string pattern{};  // one-character ICU pattern; empty allows every character
    int minLength = 0;
    int maxLength = 0;  // 0: no limit
    std::string labelKey{};
    std::string buttonKey{};
    Gtk::Widget* leading = nullptr;  // managed; the line takes it
    bool clearOnAdd = true;
    std::function<void(const std::string&)> onFilter{};
    std::function<void(const std::string&)> onAdd{};
  };

  explicit TextLineEdit(Params params);

 private:
  void filterInsert(const Glib::ustring& text, int* position);
  void textChanged();
  // Hands the text on; not `add`, which would hide Gtk::Container::add.
  void submit();
  bool filled() const;

  Params params_;
  Gtk::Entry entry_;
  Gtk::Button* addButton_ = nullptr;
};

}  // namespace zorv
