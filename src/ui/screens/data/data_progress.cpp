/*
 * Fills, pulses or hides a progress bar, depending on the amount of work and on whether its steps
 * are counted.
 */
#include "ui/screens/data/data_progress.h"

#include <glibmm/main.h>

#include "app/translations.h"

namespace zorv {

DataProgress::DataProgress() {
  set_show_text(true);
  // Keeps a parent's show_all() from revealing the bar before there is progress to show.
  set_no_show_all(true);
  get_accessible()->set_name(tr("data.progress.label"));
  hide();
}

void DataProgress::update(std::size_t done, std::size_t total) {
  // With 500 documents the bar stays hidden, with 501 it shows; a total of zero also ends here,
  // before the division.
  if (total <= kShownAbove)
    return;
  pulse_.disconnect();
  set_fraction(static_cast<double>(done) / static_cast<double>(total));
  set_text(tr("data.progress.count",
              {{"done", std::to_string(done)}, {"total", std::to_string(total)}}));
  show();
}

void DataProgress::pulseFor(std::size_t total) {
  if (total <= kShownAbove)
    return;
  set_text(tr("data.progress.documents", {{"total", std::to_string(total)}}));
  show();
  // A second call replaces the running timer instead of adding another.
  pulse_.disconnect();
  pulse_ = Glib::signal_timeout().connect(
      [this] {
        pulse();
        return true;
      },
      100);
}

void DataProgress::finish() {
  pulse_.disconnect();
  hide();
}

}  // namespace zorv
