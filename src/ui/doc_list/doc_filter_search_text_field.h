#pragma once

#include <gtkmm/entry.h>

#include <string>

namespace zorv {

// The search field of the lists. It starts with the filter's search text and takes the focus
// when first shown; each change is sent to the filter lower-cased, unless that is what was sent
// last. A clear icon empties it while it holds text. Escape clears it, and in an empty field
// closes the search.
class DocFilterSearchTextField : public Gtk::Entry {
 public:
  DocFilterSearchTextField();

  // After Escape closed the search; the keyboard focus is for the listener to place.
  sigc::signal<void()>& signalClosed() { return closed_; }

 protected:
  void on_changed() override;
  void on_map() override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void clear();
  void showClearIcon();

  std::string lastSent_;
  bool focused_ = false;
  sigc::signal<void()> closed_;
};

}  // namespace zorv
