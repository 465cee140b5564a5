/*
 * Lays out the toolbar and passes user input on through the callbacks in Params. It keeps no
 * filter state of its own: a click or an edit only calls out, and showFilters later brings the
 * icon, the clear button and the search text in line with the values passed to it.
 */
#include "ui/index_list/index_list_toolbar.h"

#include <atkmm/object.h>

#include <utility>

#include "app/translations.h"

namespace zorv {

namespace {

const char* checkIcon(CheckFilter filter) {
  switch (filter) {
    case CheckFilter::ticked:
      return "checkbox-checked-symbolic";
    case CheckFilter::unticked:
      return "checkbox-symbolic";
    // No filter shares the mixed icon with any value outside the enumerators.
    case CheckFilter::none:
      break;
  }
  return "checkbox-mixed-symbolic";
}

}  // namespace

IndexListToolbar::IndexListToolbar(Params params)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4), params_(std::move(params)) {
  pack_start(iconButton("list-add-symbolic", tr("app.area.add"), params_.onAdd), Gtk::PACK_SHRINK);
  search_.set_placeholder_text(tr("doc.searchHint"));
  search_.get_accessible()->set_name(tr("doc.searchHint"));
  // The changed signal fires at once on every edit, without the delay of search_changed. It also
  // fires for set_text, hence the check of following_.
  search_.signal_changed().connect([this] {
    if (!following_ && params_.onSearch)
      params_.onSearch(search_.get_text().raw());
  });
  pack_start(search_, Gtk::PACK_EXPAND_WIDGET);
  check_ = &iconButton(checkIcon(CheckFilter::none), tr("doc.checkFilter"), params_.onCycleCheck);
  pack_start(*check_, Gtk::PACK_SHRINK);
  clear_ = &iconButton("edit-clear-all-symbolic", tr("app.search.clear"), params_.onClear);
  // Without this, show_all_children below would reveal the button before any filter is active.
  clear_->set_no_show_all(true);
  pack_start(*clear_, Gtk::PACK_SHRINK);
  pack_start(iconButton("open-menu-symbolic", tr("app.drawer.open"), params_.onMenu),
             Gtk::PACK_SHRINK);
  show_all_children();
}

void IndexListToolbar::showFilters(CheckFilter filter, const std::string& search, bool active) {
  check_->set_image_from_icon_name(checkIcon(filter));
  clear_->set_visible(active);
  // Equal text is left alone, because set_text would move the cursor while the user is typing.
  if (search_.get_text().raw() != search) {
    following_ = true;
    search_.set_text(search);
    following_ = false;
  }
}

Gtk::Button& IndexListToolbar::iconButton(const char* icon, const std::string& name,
                                          std::function<void()> action) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(icon);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_tooltip_text(name);
  button->get_accessible()->set_name(name);
  button->signal_clicked().connect([action = std::move(action)] {
    if (action)
      action();
  });
  return *button;
}

}  // namespace zorv
