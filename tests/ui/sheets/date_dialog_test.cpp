/*
 * Tests the date picker dialog and the date field that opens it. The show helper opens the picker
 * with a callback that appends to results_, runs the event loop and looks for the dialog among the
 * toplevel windows; press clicks a button and runs the loop again so the dialog can close before
 * the next one opens. A result is an ISO day, an empty string for a reset, or nullopt when the
 * user leaves without choosing. The expected days rest on a test clock whose today is 2025-06-15.
 */
#include "ui/widgets/date_dialog.h"

#include <gtkmm/calendar.h>
#include <gtkmm/dialog.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_layout.h"
#include "notes/choice_rules.h"
#include "ui/frame/theme.h"
#include "ui/frame/ui_context.h"
#include "ui/sheets/sheets_fixture.h"
#include "ui/widgets/styled_date_edit.h"

namespace zorv::testing {
namespace {

using Results = std::vector<std::optional<std::string>>;

constexpr const char* kCreatedAt = "2021-05-06 10:00:00.000Z";

// Skips hidden dialogs, since a closed one may still be among the toplevels. If several are
// visible the first wins, so tests close each dialog before opening another.
Gtk::Dialog* shownDialog() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    auto* dialog = dynamic_cast<Gtk::Dialog*>(window);
    if (dialog != nullptr && dialog->get_visible())
      return dialog;
  }
  return nullptr;
}

Gtk::Calendar& calendarOf(Gtk::Dialog& dialog) {
  return *widgetsOf<Gtk::Calendar>(*dialog.get_content_area()).at(0);
}

std::string dayOf(const Gtk::Calendar& calendar) {
  guint year = 0;
  guint month = 0;
  guint day = 0;
  calendar.get_date(year, month, day);
  // Gtk::Calendar counts months from 0 and std::chrono from 1, so June arrives as 5 and becomes 6.
  return formatIsoDay(CalendarDay{std::chrono::year{static_cast<int>(year)},
                                  std::chrono::month{month + 1}, std::chrono::day{day}});
}

class DateDialogTest : public ClockedGuiTest {
 protected:
  Gtk::Dialog& show(const std::string& createdAt, const std::string& current) {
    showStyledDatePicker(createdAt, current, [this](std::optional<std::string> result) {
      results_.push_back(std::move(result));
    });
    pumpEvents();
    Gtk::Dialog* dialog = shownDialog();
    // Throws because the method returns a reference: GoogleTest's ASSERT macros work only in
    // functions returning void.
    if (dialog == nullptr)
      throw std::logic_error("no dialog shown");
    return *dialog;
  }
  // Clicks the dialog's button and lets it close.
  static void press(Gtk::Dialog& dialog, const std::string& label) {
    Gtk::Button* button = buttonWithText(*dialog.get_content_area(), label);
    // A missing button ends only this helper; the calling test carries on after the recorded
    // failure.
    ASSERT_NE(button, nullptr) << label;
    button->clicked();
    pumpEvents();
  }

  Results results_;
};

TEST_F(DateDialogTest, StartsOnTheStoredDayUnlessItIsMissingOrAfterToday) {
  struct Case {
    std::string current;
    std::string title;
    std::string start;
  };
  // Today itself is still accepted, while the day after it starts the calendar on today. The title
  // shows the stored text in each case, even one that is no ISO day, and a dash for an empty one.
  for (const Case& c : std::vector<Case>{
           {"2020-03-04", "Date: 2020-03-04", "2020-03-04"},
           {"2025-06-15", "Date: 2025-06-15", "2025-06-15"},
           {"2025-06-16", "Date: 2025-06-16", "2025-06-15"},
           {"04.03.2020", "Date: 04.03.2020", "2025-06-15"},
           {"", "Date: -", "2025-06-15"},
       }) {
    Gtk::Dialog& dialog = show("", c.current);
    EXPECT_EQ(dayOf(calendarOf(dialog)), c.start) << c.current;
    EXPECT_EQ(textsOf(*dialog.get_content_area()).at(0), c.title);
    press(dialog, "Close");
  }
  // The results pile up over the loop: five closings give five empty results.
  EXPECT_EQ(results_, Results(5, std::nullopt));
}

TEST_F(DateDialogTest, DaysOutsideTheRangeMoveBackIntoIt) {
  int criticals = 0;
  // Counts GTK's critical messages while the calendar is pushed about, because an invalid day
  // could show up there without changing the final date. The lambda captures nothing so that it
  // converts to a C callback; the counter travels through the user data pointer.
  const guint handler = g_log_set_handler(
      "Gtk", G_LOG_LEVEL_CRITICAL,
      [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) {
        ++*static_cast<int*>(count);
      },
      &criticals);
  Gtk::Dialog& dialog = show("", "2001-02-03");
  Gtk::Calendar& calendar = calendarOf(dialog);

  // Turning to a page outside the range turns back at once, so a day there cannot be chosen.
  struct Case {
    guint year;
    guint month;  // from 0
    std::optional<guint> day;
    std::string shown;
  };
  // The cases share one calendar and build on each other. The allowed range runs from 1950-01-01
  // to 2025-06-15, and both ends can be chosen. September 2025 must directly follow the case of
  // 1999-12-31, since that leaves the 31st selected while September has only 30 days.
  for (const Case& c : std::vector<Case>{
           {2025, 6, std::nullopt, "2025-06-15"},
           {2030, 0, std::nullopt, "2025-06-15"},
           {1949, 11, std::nullopt, "1950-01-01"},
           {2025, 5, 16, "2025-06-15"},
           {2025, 5, 14, "2025-06-14"},
           {1999, 11, 31, "1999-12-31"},
           // the 31st kept on a shorter page outside the range
           {2025, 8, std::nullopt, "2025-06-15"},
           {1950, 0, 1, "1950-01-01"},
       }) {
    // The page is turned before the day is picked. For 1999-12-31 the calendar still shows June,
    // which has no 31st.
    calendar.select_month(c.month, c.year);
    if (c.day)
      calendar.select_day(*c.day);
    EXPECT_EQ(dayOf(calendar), c.shown) << c.year << "-" << c.month + 1 << "-" << c.day.value_or(0);
  }
  g_log_remove_handler("Gtk", handler);
  EXPECT_EQ(criticals, 0);
  // Apply returns the day of the last case, the lower end of the range.
  press(dialog, "Apply");
  EXPECT_EQ(results_, (Results{"1950-01-01"}));
}

// How far above the widget's bottom edge its lowest drawn pixel is (its frame aside).
int emptyRowsAtTheBottom(Gtk::Widget& widget) {
  const int width = widget.get_allocated_width();
  const int height = widget.get_allocated_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, width, height);
  auto cr = Cairo::Context::create(surface);
  // Magenta fills whatever the widget leaves unpainted, so each pixel has a defined value.
  cr->set_source_rgb(1, 0, 1);
  cr->paint();
  gtk_widget_draw(GTK_WIDGET(widget.gobj()), cr->cobj());
  // Cairo requires a flush before the pixels are read directly.
  surface->flush();
  const auto at = [&](int x, int y) {
    const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;
    // Packs three colour bytes into one number. Values are only compared for equality, so the
    // channel order does not matter.
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  // Takes the colour at the middle of the lowest scanned row as the empty background. This needs
  // that one pixel to be free of text.
  const int ground = at(width / 2, height - 4);
  constexpr int kFrame = 3;
  // Scans upwards inside a 3 pixel frame until a pixel differs from the background. With a height
  // of 200 the scan starts at row 196, and a digit ending at row 190 gives 200 - 1 - 3 - 190 = 6.
  for (int y = height - 1 - kFrame; y >= 0; --y) {
    for (int x = kFrame; x < width - kFrame; ++x) {
      if (at(x, y) != ground)
        return height - 1 - kFrame - y;
    }
  }
  // Nothing but background was found; the full height makes the caller's upper limit fail.
  return height;
}

TEST_F(DateDialogTest, TheCalendarIsCentredAndSizedWithNoEmptyArea) {
  Theme theme;
  theme.apply(false);
  for (const int windowWidth : {1200, 600, 360}) {
    resizeWindow(windowWidth, 720);
    theme.setWindowWidth(windowWidth);
    Gtk::Dialog& dialog = show(kCreatedAt, "2020-03-04");
    pumpEvents();
    const DialogMetrics metrics = dialogMetrics(windowWidth);
    // The room inside the dialog, with the padding taken off on both sides. It caps the calendar's
    // width when the width for the text size would be larger.
    const int content = static_cast<int>(metrics.width - 2 * metrics.padding);
    // The calendar never widens the dialog beyond its width for the window.
    EXPECT_EQ(dialog.get_allocated_width(), metrics.width) << windowWidth;
    Gtk::Calendar& calendar = calendarOf(dialog);
    EXPECT_EQ(calendar.get_allocated_width(),
              std::min(calendarWidth(theme.textSizes().size), content))
        << windowWidth;
    int left = 0;
    int top = 0;
    calendar.translate_coordinates(*dialog.get_content_area(), 0, 0, left, top);
    const int right =
        dialog.get_content_area()->get_allocated_width() - left - calendar.get_allocated_width();
    // An odd amount of spare room cannot be split evenly: 41 pixels become 20 and 21, hence the
    // tolerance of 1.
    EXPECT_NEAR(left, right, 1) << windowWidth;
    // The last week ends near the calendar's bottom: no empty area below the days.
    EXPECT_LE(emptyRowsAtTheBottom(calendar), theme.textSizes().size) << windowWidth;
    press(dialog, "Close");
  }
}

TEST_F(DateDialogTest, EachWayOutReturnsItsValueExactlyOnce) {
  struct Case {
    std::string button;
    std::optional<std::string> result;
  };
  // Reset gives an empty string, which must stay distinct from the nullopt of Close: the first
  // clears the date, the second leaves it alone. The last button takes its day from kCreatedAt and
  // ignores the day in the calendar.
  for (const Case& c : std::vector<Case>{
           {"Reset", ""},
           {"Apply", "2020-03-04"},
           {"Close", std::nullopt},
           {"Set 2021 may 6", "2021-05-06"},
       }) {
    results_.clear();
    Gtk::Dialog& dialog = show(kCreatedAt, "2020-03-04");
    bool hidden = false;
    // The flag records the hiding, so the check below does not have to touch the dialog after it
    // has closed.
    dialog.signal_hide().connect([&hidden] { hidden = true; });
    press(dialog, c.button);
    EXPECT_TRUE(hidden) << c.button;
    EXPECT_EQ(results_, Results{c.result}) << c.button;
  }
  Gtk::Dialog& dialog = show(kCreatedAt, "");
  EXPECT_TRUE(buttonWithText(*dialog.get_content_area(), "Reset")
                  ->get_style_context()
                  ->has_class("destructive-action"));
  press(dialog, "Close");
}

TEST_F(DateDialogTest, WithoutCreationTimeThereIsNoCreationDayButton) {
  for (const std::string createdAt : {"", "not a time"}) {
    Gtk::Dialog& dialog = show(createdAt, "");
    // Reset, Apply and Close remain. A creation time that cannot be parsed counts as none.
    EXPECT_EQ(widgetsOf<Gtk::Button>(*dialog.get_content_area()).size(), 3u) << createdAt;
    press(dialog, "Close");
  }
}

TEST_F(DateDialogTest, EscapeReturnsNothingOnce) {
  Gtk::Dialog& dialog = show(kCreatedAt, "2020-03-04");
  pressEscape(dialog);
  // The close request is delivered from the loop.
  pumpEvents();
  pumpEvents();
  EXPECT_EQ(shownDialog(), nullptr);
  EXPECT_EQ(results_, Results{std::nullopt});
}

TEST_F(DateDialogTest, ClosingTheMainWindowReturnsNothingOnce) {
  show("", "");
  // Destroying the main window has to take the open dialog with it and still run the callback, or
  // whoever waits for the result would never hear back.
  window_.reset();
  pumpEvents();
  EXPECT_EQ(shownDialog(), nullptr);
  EXPECT_EQ(results_, Results{std::nullopt});
}

TEST_F(DateDialogTest, DateFieldReportsOnlyChangedValues) {
  std::vector<std::string> reports;
  StyledDateEdit field(kCreatedAt, "",
                       [&reports](const std::string& date) { reports.push_back(date); });
  const auto shows = [&field](const std::string& text, bool hint) {
    EXPECT_EQ(textsOf(field), Texts{text});
    EXPECT_EQ(widgetsOf<Gtk::Label>(field).at(0)->get_style_context()->has_class("dim-label"),
              hint);
  };
  shows("Date", true);
  struct Step {
    std::string button;
    std::string shown;
    std::vector<std::string> reports;
  };
  // The expected reports add up from step to step. Applying 2025-06-15 a second time and closing
  // add nothing, while Reset is a change and reports an empty string. The field then shows its
  // dimmed label again.
  for (const Step& step : std::vector<Step>{
           {"Apply", "2025-06-15", {"2025-06-15"}},
           {"Apply", "2025-06-15", {"2025-06-15"}},
           {"Close", "2025-06-15", {"2025-06-15"}},
           {"Set 2021 may 6", "2021-05-06", {"2025-06-15", "2021-05-06"}},
           {"Reset", "Date", {"2025-06-15", "2021-05-06", ""}},
       }) {
    field.clicked();
    pumpEvents();
    Gtk::Dialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    press(*dialog, step.button);
    shows(step.shown, step.shown == "Date");
    EXPECT_EQ(reports, step.reports) << step.button;
  }
}

}  // namespace
}  // namespace zorv::testing
