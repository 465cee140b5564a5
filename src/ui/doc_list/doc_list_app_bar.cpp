/*
 * Builds the bar's rows of controls and rebuilds them when their arrangement changes. Filter
 * changes and window size allocations both lead to relayoutLater(), which compares currentLayout()
 * with layout_ and queues one idle call; that call stores the new layout and runs build(), which
 * arranges the controls by it. field_ points at the search field of the present build, or is null
 * when there is none.
 */
#include "ui/doc_list/doc_list_app_bar.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "ui/doc_list/doc_filter_search_button.h"
#include "ui/doc_list/doc_filter_search_text_field.h"
#include "ui/doc_list/select_doc_filter_area_button.h"
#include "ui/doc_list/select_doc_filter_tag_button.h"
#include "ui/doc_list/sort_doc_filter_button.h"
#include "ui/doc_list/trash_buttons.h"
#include "ui/frame/ui_context.h"

namespace zorv {

DocListAppBar::DocListAppBar(DocType type) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), type_(type) {
  get_style_context()->add_class("app-bar");
  layout_ = currentLayout();
  build();
  filter_ = services().get<DocFilterCubit>().listen([this](const DocFilter&) { relayoutLater(); });
  windowSize_ =
      appWindow().signal_size_allocate().connect([this](Gtk::Allocation&) { relayoutLater(); });
}

DocListAppBar::~DocListAppBar() {
  // The handler captures this and the window can outlive the bar, so it must be disconnected here.
  windowSize_.disconnect();
}

void DocListAppBar::focusSearch() {
  DocFilterCubit& filter = services().get<DocFilterCubit>();
  if (!filter.state().isSearch)
    filter.toggleSearch();
  // Without a field yet, the narrow bar is laid out anew and its field takes the focus when shown.
  if (field_ != nullptr)
    field_->grab_focus_without_selecting();
}

// On a wide window isSearch is kept false, so that opening or closing the search there leaves the
// layout equal and the field in place. A width of 400 gives wide false and roomy true; 480 gives
// both true.
DocListAppBar::Layout DocListAppBar::currentLayout() const {
  const DocFilter& filter = services().get<DocFilterCubit>().state();
  const int width = appWindow().get_width();
  const bool wide = width >= kWideWidth;
  return {.isSearch = filter.isSearch && !wide,
          .isTrash = filter.isTrash,
          .wide = wide,
          .roomy = width >= kRoomyWidth};
}

void DocListAppBar::relayoutLater() {
  if (buildQueued_ || currentLayout() == layout_)
    return;
  // Usually a control of this bar (or the window's allocation) is still at work: the bar is
  // built anew once that has finished.
  buildQueued_ = true;
  std::weak_ptr<bool> alive = life_;
  Glib::signal_idle().connect_once([this, alive] {
    if (!alive.lock())
      return;
    buildQueued_ = false;
    // The layout is taken again because the search or the width may have changed back meanwhile,
    // and a rebuild would then replace the controls for nothing.
    const Layout next = currentLayout();
    if (next == layout_)
      return;
    layout_ = next;
    build();
  });
}

void DocListAppBar::build() {
  for (Gtk::Widget* child : get_children())
    gtk_widget_destroy(child->gobj());
  // The old field went with its row, so focusSearch() must not find its pointer.
  field_ = nullptr;

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->set_size_request(-1, kRowHeight);
  row->pack_start(*Gtk::make_managed<SelectDocFilterAreaButton>(type_), Gtk::PACK_SHRINK);
  auto* tags = Gtk::make_managed<SelectDocFilterTagButton>(type_);
  tags->set_margin_start(layout_.roomy ? 2 : 1);
  row->pack_start(*tags, Gtk::PACK_SHRINK);
  if (layout_.wide) {
    field_ = Gtk::make_managed<DocFilterSearchTextField>();
    field_->signalClosed().connect([this] { searchClosed_.emit(); });
    field_->set_margin_start(4);
    field_->set_margin_end(4);
    row->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  } else {
    row->pack_start(*Gtk::make_managed<DocFilterSearchButton>(), Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);
  }
  // The exit button comes at any width, so the trash can be left on a narrow window too.
  if (layout_.isTrash) {
    row->pack_start(*trashExitButton(), Gtk::PACK_SHRINK);
  } else {
    row->pack_start(*Gtk::make_managed<SortDocFilterButton>(), Gtk::PACK_SHRINK);
    if (layout_.wide)
      row->pack_start(*trashEnterButton(), Gtk::PACK_SHRINK);
  }
  pack_start(*row, Gtk::PACK_SHRINK);

  const bool searchRow = !layout_.wide && layout_.isSearch;
  if (searchRow) {
    field_ = Gtk::make_managed<DocFilterSearchTextField>();
    field_->signalClosed().connect([this] { searchClosed_.emit(); });
    field_->set_margin_start(8);
    field_->set_margin_end(8);
    auto* second = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    second->set_size_request(-1, kRowHeight);
    second->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*second, Gtk::PACK_SHRINK);
  }
  // Two rows ask for 2 * 56 = 112 pixels, one row for 56.
  set_size_request(-1, searchRow ? 2 * kRowHeight : kRowHeight);
  show_all();
}

}  // namespace zorv
