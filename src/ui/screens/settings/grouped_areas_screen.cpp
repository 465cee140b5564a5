/*
 * Joins the row of tabs to a stack with one page per group. areasGroupValue names each page and
 * finds it again when a tab is selected. The pages are all created at the start and stay alive, so
 * a page's delayed save still runs after the user has gone to another tab.
 */
#include "ui/screens/settings/grouped_areas_screen.h"

#include <string>

#include "runtime/logger.h"
#include "ui/screens/settings/grouped_areas_page.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {

GroupedAreasScreen::GroupedAreasScreen() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  logDebug("---------- build GroupedAreasScreen ----------");
  pack_start(
      *Gtk::make_managed<BaseAppBar>(BaseAppBar::Options{.leading = BaseAppBar::backButton(),
                                                         .title = "app.settings.groupedAreas",
                                                         .isKey = true}),
      Gtk::PACK_SHRINK);
  tabs_.set_margin_start(8);
  tabs_.set_margin_end(8);
  pack_start(tabs_, Gtk::PACK_SHRINK);
  for (AreasGroup group : kAreasGroups) {
    const std::string name(areasGroupValue(group));
    pages_.add(*Gtk::make_managed<GroupedAreasPage>(group), name);
  }
  pack_start(pages_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Has to follow show_all, since a Gtk::Stack switches only to a child that is visible. The tabs
  // signal only later changes, so the first page is chosen here.
  pages_.set_visible_child(std::string(areasGroupValue(tabs_.selected())));
  tabs_.signalSelected().connect(
      [this](AreasGroup group) { pages_.set_visible_child(std::string(areasGroupValue(group))); });
}

}  // namespace zorv
