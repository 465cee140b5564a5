/*
 * Lays out a main widget and an optional side widget as one centred row and paints a rounded
 * border behind them. The size requests and on_size_allocate both read the current settings
 * through frameSettings() and let maxWidthLayout() decide the widths and whether two panels fit. A
 * settings change therefore only has to queue a resize. Allocation stores the rectangles it gave
 * out, and on_draw takes the border from them.
 */
#include "ui/frame/max_width_container.h"

#include <algorithm>
#include <cmath>

#include "app/frame_layout.h"
#include "ui/frame/ui_context.h"

namespace zorv {

namespace {

struct FrameSettings {
  double maxWidth = 1200;
  bool twoPanelEnabled = false;
  bool sideRight = false;
};

// Without app settings in the UI context the defaults stand: a 1200 wide row with a single panel.
FrameSettings frameSettings() {
  if (uiContext().appSettings == nullptr)
    return {};
  const AppSettings& settings = appSettingsCubit().state();
  return {.maxWidth = settings.maxWidth,
          .twoPanelEnabled = settings.twoPanelEnabled,
          .sideRight = settings.sideRight};
}

}  // namespace

// `main` must not be null. set_parent makes this container the parent directly, so the destructor
// or on_remove has to unparent each child again.
MaxWidthContainer::MaxWidthContainer(Gtk::Widget* main, Gtk::Widget* side)
    : main_(main), side_(side) {
  // With no window of its own, the container places its children in the parent window's
  // coordinates, which is why on_size_allocate adds the allocation's x and y.
  set_has_window(false);
  set_redraw_on_allocate(true);
  get_style_context()->add_class("max-width-frame");
  main_->set_parent(*this);
  if (side_ != nullptr)
    side_->set_parent(*this);
  if (uiContext().appSettings != nullptr) {
    // Shared with the listener, so the last seen values outlive the constructor.
    auto last = std::make_shared<FrameSettings>(frameSettings());
    settings_ = appSettingsCubit().listen([this, last](const AppSettings& settings) {
      // Only the three frame settings move the layout.
      if (settings.maxWidth == last->maxWidth &&
          settings.twoPanelEnabled == last->twoPanelEnabled &&
          settings.sideRight == last->sideRight)
        return;
      *last = frameSettings();
      queue_resize();
    });
  }
}

MaxWidthContainer::~MaxWidthContainer() {
  // Cancelled first, so no settings change can queue a resize while the children are being
  // detached.
  settings_.cancel();
  if (main_ != nullptr)
    main_->unparent();
  if (side_ != nullptr)
    side_->unparent();
}

Gtk::SizeRequestMode MaxWidthContainer::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void MaxWidthContainer::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int childMin = 0;
  int childNatural = 0;
  main_->get_preferred_width(childMin, childNatural);
  minimum = childMin;
  // The natural width is the configured maximum, not the child's own wish: with maxWidth 1200 a
  // child minimum of 360 gives 1200, one of 1300 gives 1300.
  natural = std::max(childMin, static_cast<int>(frameSettings().maxWidth));
}

void MaxWidthContainer::get_preferred_height_vfunc(int& minimum, int& natural) const {
  main_->get_preferred_height(minimum, natural);
  // No width is known here, so the side counts if the last allocation left it visible.
  if (side_ != nullptr && side_->get_child_visible()) {
    int sideMin = 0;
    int sideNatural = 0;
    side_->get_preferred_height(sideMin, sideNatural);
    minimum = std::max(minimum, sideMin);
    natural = std::max(natural, sideNatural);
  }
}

void MaxWidthContainer::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                             int& natural) const {
  const FrameSettings settings = frameSettings();
  const MaxWidthLayout layout =
      maxWidthLayout(width, settings.maxWidth, settings.twoPanelEnabled, side_ != nullptr);
  main_->get_preferred_height_for_width(std::max(1, static_cast<int>(layout.mainWidth)), minimum,
                                        natural);
  // side_ is used without a null test: two panels may only be reported when a side widget exists.
  if (layout.twoPanels) {
    int sideMin = 0;
    int sideNatural = 0;
    side_->get_preferred_height_for_width(static_cast<int>(layout.sideWidth), sideMin, sideNatural);
    minimum = std::max(minimum, sideMin);
    natural = std::max(natural, sideNatural);
  }
}

void MaxWidthContainer::get_preferred_width_for_height_vfunc(int, int& minimum,
                                                             int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void MaxWidthContainer::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const FrameSettings settings = frameSettings();
  const MaxWidthLayout layout = maxWidthLayout(allocation.get_width(), settings.maxWidth,
                                               settings.twoPanelEnabled, side_ != nullptr);
  const int row = static_cast<int>(std::lround(layout.rowWidth));
  // A 1200 wide row in a 1600 wide allocation starts 200 in; the max keeps a row wider than the
  // allocation at its left edge.
  const int left = allocation.get_x() + std::max(0, (allocation.get_width() - row) / 2);
  const int mainWidth = static_cast<int>(std::lround(layout.mainWidth));
  const int sideWidth = static_cast<int>(std::lround(layout.sideWidth));
  int mainX = left;
  int sideX = left + mainWidth;
  // With left 200, main 800 and side 400, a side on the left puts side at 200 and main at 600; on
  // the right, main is at 200 and side at 1000.
  if (layout.twoPanels && !settings.sideRight) {
    sideX = left;
    mainX = left + sideWidth;
  }
  mainAllocation_ = Gtk::Allocation(mainX, allocation.get_y(), mainWidth, allocation.get_height());
  main_->size_allocate(mainAllocation_);
  if (side_ != nullptr) {
    side_->set_child_visible(layout.twoPanels);
    if (layout.twoPanels) {
      sideAllocation_ =
          Gtk::Allocation(sideX, allocation.get_y(), sideWidth, allocation.get_height());
      side_->size_allocate(sideAllocation_);
    } else {
      // Emptied so that on_draw does not stretch the border over a hidden panel.
      sideAllocation_ = Gtk::Allocation();
    }
  }
}

// Each pointer is tested just before its call, because the callback may remove the child, as
// destroying the container does.
void MaxWidthContainer::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (main_ != nullptr)
    callback(main_->gobj(), data);
  if (side_ != nullptr)
    callback(side_->gobj(), data);
}

void MaxWidthContainer::on_remove(Gtk::Widget* child) {
  if (child == main_) {
    main_->unparent();
    // Cleared so that neither forall_vfunc nor the destructor touches the removed child again.
    main_ = nullptr;
  } else if (child == side_) {
    side_->unparent();
    side_ = nullptr;
  }
}

bool MaxWidthContainer::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // A thin rounded border around the row, in a half-transparent theme colour.
  const Gtk::Allocation self = get_allocation();
  int left = mainAllocation_.get_x();
  int right = mainAllocation_.get_x() + mainAllocation_.get_width();
  if (sideAllocation_.get_width() > 0) {
    left = std::min(left, sideAllocation_.get_x());
    right = std::max(right, sideAllocation_.get_x() + sideAllocation_.get_width());
  }
  // Drawing starts at the widget's own corner, so its x is taken off. The half pixel centres the
  // one pixel line on a pixel: edges 0 and 1200 give a line from 0.5 to 1199.5.
  const double x = left - self.get_x() + 0.5;
  const double w = right - left - 1.0;
  const double h = self.get_height() - 1.0;
  // Two corners of radius 4 need more than 8 in each direction.
  if (w > 8 && h > 8) {
    const double r = 4;
    const Gdk::RGBA color = get_style_context()->get_color(get_state_flags());
    cr->save();
    cr->begin_new_sub_path();
    cr->arc(x + w - r, 0.5 + r, r, -M_PI / 2, 0);
    cr->arc(x + w - r, 0.5 + h - r, r, 0, M_PI / 2);
    cr->arc(x + r, 0.5 + h - r, r, M_PI / 2, M_PI);
    cr->arc(x + r, 0.5 + r, r, M_PI, 3 * M_PI / 2);
    cr->close_path();
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), 0.04);
    // Keeps the path, so the stroke below follows the same outline.
    cr->fill_preserve();
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), 0.25);
    cr->set_line_width(1);
    cr->stroke();
    cr->restore();
  }
  // The children are drawn last, on top of the tint.
  return Gtk::Container::on_draw(cr);
}

}  // namespace zorv
