#pragma once

#include <gtkmm/progressbar.h>

#include <cstddef>

namespace zorv {

// The progress of a long import or export, with the count of documents: shown only for work on
// more documents than a glance takes, hidden otherwise and when done.
class DataProgress : public Gtk::ProgressBar {
 public:
  static constexpr std::size_t kShownAbove = 500;

  DataProgress();
  // `done` of `total` documents handled.
  void update(std::size_t done, std::size_t total);
  // Work of a known size whose steps are not counted (an export): the bar moves to and fro.
  void pulseFor(std::size_t total);
  void finish();

 private:
  sigc::connection pulse_;
};

}  // namespace zorv
