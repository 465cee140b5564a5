/*
 * Puts an IndexList with three fixed entries on a page under an app bar. sampleItems makes the
 * entries, and the callback given to the list writes the items it receives to the debug log as
 * JSON; nothing here saves them.
 */
#include "ui/screens/settings/test_screen.h"

#include "documents/json.h"
#include "runtime/logger.h"
#include "ui/index_list/index_list.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {

namespace {

std::vector<Json> sampleItems() {
  const auto entry = [](const char* id, const char* title, bool check, const char* label,
                        const char* date, int count) {
    // The description has four lines, so the list is also tried with text longer than one line.
    return Json{
        {"id", id},       {"title", title},
        {"check", check}, {"description", "First line\nSecond line\nThird line\nFourth line"},
        {"label", label}, {"date", date},
        {"count", count}, {"link", "https://example.org"}};
  };
  // The first entry has nothing but a check field, which tries the list with an item that lacks an
  // id, a title and the rest.
  return {Json{{"check", true}}, entry("sample-1", "Sample entry", false, "home", "2025-01-02", 3),
          entry("sample-2", "Done entry", true, "work", "2025-02-03", 12)};
}

}  // namespace

TestScreen::TestScreen() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  logDebug("---------- build TestScreen ----------");
  pack_start(*Gtk::make_managed<BaseAppBar>(
                 BaseAppBar::Options{.leading = BaseAppBar::backButton(), .title = "Test screen"}),
             Gtk::PACK_SHRINK);
  // Sample data only: the screen's purpose is to show what the editor reports.
  auto* list = Gtk::make_managed<IndexList>(
      sampleItems(), 1.0, 1.3,
      [](const std::vector<Json>& items) { logDebug(Json(items).dump()); });
  list->set_vexpand(true);
  pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
}

}  // namespace zorv
