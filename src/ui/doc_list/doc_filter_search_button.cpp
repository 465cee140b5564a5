#include "ui/doc_list/doc_filter_search_button.h"

#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv {
namespace {

Gtk::Widget* searchButton(const DocFilter& filter) {
  // Adwaita has no crossed-out search icon: an open search shows a small cross on it.
  return Gtk::make_managed<AppBarButton>(AppBarButton::Options{
      .icon = "system-search-symbolic",
      .onPressed = [] { services().get<DocFilterCubit>().toggleSearch(); },
      .badgeIcon = filter.isSearch ? "window-close-symbolic" : "",
      .tooltip = tr(filter.isSearch ? "doc.list.closeSearch" : "doc.list.openSearch"),
  });
}

}  // namespace

DocFilterSearchButton::DocFilterSearchButton()
    : DocFilterSlot(searchButton, [](const DocFilter& a, const DocFilter& b) {
        return a.isSearch == b.isSearch;
      }) {}

}  // namespace zorv
