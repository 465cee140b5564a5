#include "ui/widgets/date_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/frame_layout.h"
#include "app/translations.h"
#include "documents/date_helpers.h"
#include "notes/choice_rules.h"
#include "runtime/clock.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/dialogs.h"

namespace zorv {

namespace {

// The dialog's answer, handed over once whichever way the dialog goes: a button sets it before
// the dialog hides, and the hiding hands over "nothing" if no button did.
struct PickerState {
  std::function<void(std::optional<std::string>)> onResult;
  bool adjusting = false;

  void deliver(std::optional<std::string> value) {
    if (!onResult)
      return;
    auto callback = std::move(onResult);
    onResult = nullptr;
    callback(std::move(value));
  }
};

CalendarDay shownDay(const Gtk::Calendar& calendar) {
  guint year = 0;
  guint month = 0;
  guint day = 0;
  calendar.get_date(year, month, day);
  return CalendarDay{std::chrono::year{static_cast<int>(year)}, std::chrono::month{month + 1},
                     std::chrono::day{day}};
}

void showDay(Gtk::Calendar& calendar, CalendarDay day) {
  // Changing the selection redraws the old day, which the shown month may lack (the 31st after a
  // turn to a shorter month): it is cleared on a January page, which has every day number.
  calendar.select_month(0, calendar.property_year().get_value());
  calendar.select_day(0);
  calendar.select_month(static_cast<unsigned>(day.month()) - 1,
                        static_cast<guint>(static_cast<int>(day.year())));
  calendar.select_day(static_cast<unsigned>(day.day()));
}

}  // namespace

void showStyledDatePicker(std::string createdAt, std::string current,
                          std::function<void(std::optional<std::string>)> onResult) {
  auto state = std::make_shared<PickerState>();
  state->onResult = std::move(onResult);
  const CalendarDay today = localDay(currentClock().nowMicros());

  const std::string title =
      tr("doc.settings.occurredOn", {{"date", current.empty() ? std::string("-") : current}});
  auto* titleLabel = Gtk::make_managed<Gtk::Label>();
  titleLabel->set_text(title);
  titleLabel->get_style_context()->add_class("dialog-title");
  titleLabel->set_xalign(0);

  auto* calendar = Gtk::make_managed<Gtk::Calendar>();
  // Its own width unless the dialog is narrower; its height is that of its six weeks, so no empty
  // area is left below them.
  const DialogMetrics metrics =
      dialogMetrics(uiContext().window != nullptr ? windowWidth(*uiContext().window) : 0);
  calendar->set_size_request(std::min(calendarWidth(useCommonTextSizes().size),
                                      static_cast<int>(metrics.width - 2 * metrics.padding)),
                             -1);
  calendar->get_accessible()->set_name(title);
  showDay(*calendar, initialCalendarDay(current, today));
  // A day outside the range (also one reached by turning the page) moves back into it.
  const auto keepInRange = [calendar, today, state] {
    if (state->adjusting)
      return;
    const CalendarDay shown = shownDay(*calendar);
    const CalendarDay allowed = clampCalendarDay(shown, today);
    if (allowed == shown)
      return;
    state->adjusting = true;
    showDay(*calendar, allowed);
    state->adjusting = false;
  };
  // Turning the year changes the month without selecting a day, so both are watched.
  calendar->signal_day_selected().connect(keepInRange);
  calendar->signal_month_changed().connect(keepInRange);

  std::vector<Gtk::Widget*> children = {titleLabel, calendar};
  Gtk::Button* created = nullptr;
  const std::optional<std::string> createdDay = timestampIsoDay(createdAt);
  const auto createdText = dateStringFormat(createdAt, "yyyy LLL d");
  if (createdDay && createdText) {
    created =
        Gtk::make_managed<Gtk::Button>(tr("doc.settings.setCreated", {{"date", *createdText}}));
    created->set_relief(Gtk::RELIEF_NONE);
    created->get_accessible()->set_name(created->get_label());
    children.push_back(created);
  }

  auto* reset = Gtk::make_managed<Gtk::Button>(tr("app.ux.resetLabel"));
  reset->get_style_context()->add_class("destructive-action");
  auto* apply = Gtk::make_managed<Gtk::Button>(tr("app.ux.applyLabel"));
  auto* close = Gtk::make_managed<Gtk::Button>(tr("app.ux.closeLabel"));
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (Gtk::Button* button : {reset, apply, close}) {
    button->get_accessible()->set_name(button->get_label());
    row->pack_start(*button, Gtk::PACK_SHRINK);
  }
  children.push_back(row);

  Gtk::Dialog& dialog = openBaseDialog(children);
  calendar->set_halign(Gtk::ALIGN_CENTER);
  calendar->set_hexpand(true);
  row->set_halign(Gtk::ALIGN_END);
  row->set_hexpand(true);
  row->set_margin_top(8);
  dialog.get_accessible()->set_name(title);
  // Closing the main window takes the dialog along, which hands over "nothing".
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog.gobj()), TRUE);
  dialog.signal_hide().connect([state] { state->deliver(std::nullopt); });

  reset->signal_clicked().connect([&dialog, state] {
    state->deliver(std::string());
    dialog.response(Gtk::RESPONSE_REJECT);
  });
  apply->signal_clicked().connect([&dialog, state, calendar] {
    state->deliver(formatIsoDay(shownDay(*calendar)));
    dialog.response(Gtk::RESPONSE_ACCEPT);
  });
  close->signal_clicked().connect([&dialog] { dialog.response(Gtk::RESPONSE_CLOSE); });
  if (created != nullptr) {
    created->signal_clicked().connect([&dialog, state, day = *createdDay] {
      state->deliver(day);
      dialog.response(Gtk::RESPONSE_ACCEPT);
    });
  }
  apply->grab_focus();
}

}  // namespace zorv
