#pragma once

#include <gtkmm/entry.h>

#include <string>

namespace zorv {

// The search field of the lists. It starts with the filter's search text and takes the focus
// when first shown; each change is sent to the filter lower-cased, unless that is what was sent
// last. A clear icon empties it while it holds text.
class DocFilterSearchTextField : public Gtk::Entry {
 public:
  DocFilterSearchTextField();

 protected:
  void on_changed() override;
  void on_map() override;

 private:
  void clear();
  void showClearIcon();

  std::string lastSent_;
  bool focused_ = false;
};

}  // namespace zorv
