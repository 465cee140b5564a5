#include "ui/screens/drop/drop_list_body.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "storage/store_counts_cubit.h"
#include "ui/screens/drop/drop_item_trashed.h"
#include "ui/screens/drop/drop_list_item.h"

namespace zorv {

namespace {

// Logical pixels around the list and below each row.
constexpr int kPadding = 5;
constexpr int kGap = 5;
// The height of a row nobody has measured yet, until some rows have been.
constexpr int kDefaultEstimate = 96;
// Rows are built this far beyond each edge of the viewport, so a short scroll finds them ready.
constexpr double kMarginPages = 0.5;
constexpr double kMinMargin = 200;
// Passes of measuring newly built rows before the layout settles.
constexpr int kLayoutPasses = 4;

std::string rowKey(const DropListRow& drop) {
  return drop.id + '\n' + std::to_string(drop.revision);
}

}  // namespace

DropListBody::DropListBody() {
  empty_.set_halign(Gtk::ALIGN_CENTER);
  empty_.set_valign(Gtk::ALIGN_CENTER);
  emptyText_.set_line_wrap(true);
  emptyText_.set_justify(Gtk::JUSTIFY_CENTER);
  showAll_.set_label(tr("doc.list.showAll"));
  showAll_.set_halign(Gtk::ALIGN_CENTER);
  showAll_.set_no_show_all(true);
  showAll_.signal_clicked().connect([] { services().get<DocFilterCubit>().showAll(); });
  empty_.pack_start(emptyText_, Gtk::PACK_SHRINK);
  empty_.pack_start(showAll_, Gtk::PACK_SHRINK);
  emptyText_.show();
  empty_.set_no_show_all(true);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  spinner_.set_no_show_all(true);

  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.add(layout_);
  layout_.set_focus_vadjustment(scroll_.get_vadjustment());
  add(scroll_);
  add_overlay(empty_);
  add_overlay(spinner_);
  set_overlay_pass_through(spinner_, true);

  layout_.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    if (allocation.get_width() != width_) {
      width_ = allocation.get_width();
      // Heights depend on the width: measure again.
      measured_.clear();
      std::fill(heights_.begin(), heights_.end(), 0);
      for (auto& [key, row] : rows_)
        row.widget->set_size_request(std::max(1, width_ - 2 * kPadding), -1);
    }
    layoutRows();
  });
  scrolled_ = layout_.get_vadjustment()->signal_value_changed().connect(
      sigc::mem_fun(*this, &DropListBody::layoutRows));
  // Ahead of the scrolled window's own bindings, which would move the view without the focus.
  layout_.signal_key_press_event().connect(sigc::mem_fun(*this, &DropListBody::onKeyPress), false);

  auto& cubit = services().get<DropListCubit>();
  showState(cubit.state());
  listState_ = cubit.listen([this](const DropListState& state) { showState(state); });
  // Drops stored elsewhere turn "none yet" into "hidden by the filter".
  counts_ = services().get<StoreCountsCubit<DropDoc>>().listen(
      [this](const AreaCounts&) { showLoading(); });
}

DropListBody::~DropListBody() {
  scrolled_.disconnect();
  marginIdle_.disconnect();
  listState_.cancel();
  counts_.cancel();
}

void DropListBody::showState(const DropListState& state) {
  // A query first publishes the rows it had with the loading flag: only the spinner changes.
  if (state.list == state_.list && state.isTrash == state_.isTrash &&
      state.isAllAreas == state_.isAllAreas && state.isOccurred == state_.isOccurred) {
    state_.isLoading = state.isLoading;
    showLoading();
    return;
  }
  // Rows show these flags, so none of the built ones fits another kind of list.
  if (state.isTrash != state_.isTrash || state.isAllAreas != state_.isAllAreas ||
      state.isOccurred != state_.isOccurred)
    dropAllRows();
  // A drop that did not change keeps its row object, and with it its key, height and built
  // tile: only the rows of changed drops are looked up by key.
  std::unordered_map<const DropListRow*, std::size_t> previous;
  previous.reserve(state_.list.size());
  for (std::size_t i = 0; i < state_.list.size(); ++i)
    previous.emplace(state_.list[i].get(), i);
  std::unordered_map<std::size_t, Row*> builtAt;
  for (auto& [key, row] : rows_)
    builtAt.emplace(row.index, &row);
  std::vector<std::string> oldKeys = std::move(keys_);
  const std::vector<int> oldHeights = std::move(heights_);

  state_ = state;
  const std::size_t count = state_.list.size();
  keys_.clear();
  keys_.reserve(count);
  heights_.assign(count, 0);
  std::unordered_set<Row*> kept;
  for (std::size_t i = 0; i < count; ++i) {
    const auto same = previous.find(state_.list[i].get());
    if (same != previous.end() && same->second < oldKeys.size()) {
      keys_.push_back(std::move(oldKeys[same->second]));
      heights_[i] = oldHeights[same->second];
      const auto built = builtAt.find(same->second);
      if (built != builtAt.end()) {
        built->second->index = i;
        kept.insert(built->second);
      }
      continue;
    }
    keys_.push_back(rowKey(*state_.list[i]));
    const auto height = measured_.find(keys_[i]);
    if (height != measured_.end())
      heights_[i] = height->second;
    const auto row = rows_.find(keys_[i]);
    if (row != rows_.end()) {
      row->second.index = i;
      kept.insert(&row->second);
    }
  }
  std::vector<std::string> gone;
  for (auto& [key, row] : rows_) {
    if (!kept.contains(&row))
      gone.push_back(key);
  }
  for (const std::string& key : gone)
    dropRow(key);

  showLoading();
  layoutRows();
  takePendingFocus();
}

void DropListBody::focusDrop(const std::string& id) {
  pendingFocus_ = id;
  if (focusPending())
    return;
  // The keys go to the list until the drop's row comes, not to the control that had the focus
  // before, which GTK gives back to a page shown again.
  if (!focusFirstShown()) {
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel()))
      window->unset_focus();
  }
}

void DropListBody::takePendingFocus() {
  if (!pendingFocus_ || state_.isLoading)
    return;
  const Gtk::Widget* focus = focusWidget();
  if (focus != nullptr && !focus->is_ancestor(*this)) {
    pendingFocus_.reset();  // the user went on elsewhere
    return;
  }
  focusPending();
}

bool DropListBody::focusPending() {
  const std::string prefix = *pendingFocus_ + '\n';
  const auto key = std::find_if(keys_.begin(), keys_.end(),
                                [&prefix](const std::string& k) { return k.starts_with(prefix); });
  if (key == keys_.end())
    return false;
  pendingFocus_.reset();
  const auto index = static_cast<std::size_t>(key - keys_.begin());
  const auto adjustment = layout_.get_vadjustment();
  const double top = adjustment->get_value();
  const double page = adjustment->get_page_size();
  // Into the middle of the view, unless it is wholly in view already.
  if (offsets_[index] < top || offsets_[index + 1] - kGap > top + page) {
    const double middle = offsets_[index] - (page - rowHeight(index)) / 2;
    adjustment->set_value(std::clamp(middle, 0.0, std::max(0.0, adjustment->get_upper() - page)));
  }
  layoutRows();
  return focusRow(index);
}

bool DropListBody::focusFirstShown() {
  if (rows_.empty())
    return false;
  focusInView(rowAt(layout_.get_vadjustment()->get_value()));
  return true;
}

void DropListBody::showLoading() {
  const bool empty = state_.list.empty() && !state_.isLoading;
  const bool hidden = empty && services().get<DocFilterCubit>().state().narrows() && anyStored();
  if (hidden)
    emptyText_.set_text(tr("doc.list.filterHidesAll"));
  else
    emptyText_.set_text(tr(state_.isTrash ? "doc.trash.empty" : "doc.list.noRecords"));
  showAll_.set_visible(hidden);
  empty_.set_visible(empty);
  spinner_.set_visible(state_.isLoading);
  if (state_.isLoading)
    spinner_.start();
  else
    spinner_.stop();
}

bool DropListBody::anyStored() const {
  for (const auto& [area, count] :
       services().get<StoreCountsCubit<DropDoc>>().getCounts(state_.isTrash)) {
    if (count > 0)
      return true;
  }
  return false;
}

void DropListBody::layoutRows() {
  if (layingOut_)
    return;
  layingOut_ = true;
  const auto adjustment = layout_.get_vadjustment();
  const std::size_t count = keys_.size();
  std::size_t first = 0;
  std::size_t end = 0;
  bool marginMissing = false;
  computeOffsets();
  if (width_ > 0 && count > 0) {
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
      const double top = adjustment->get_value();
      double page = adjustment->get_page_size();
      if (page <= 0)
        page = layout_.get_allocated_height();
      const bool atEnd = top > 0 && top + page >= adjustment->get_upper() - 1;
      // The first row on screen keeps its place when heights above it become known.
      const std::size_t anchor = rowAt(top);
      const double anchorShift = top - offsets_[anchor];
      const double margin = std::max(kMinMargin, page * kMarginPages);
      first = rowAt(top - margin);
      end = first;
      while (end < count && offsets_[end] < top + page + margin)
        ++end;
      bool changed = false;
      marginMissing = false;
      for (std::size_t i = first; i < end; ++i) {
        auto row = rows_.find(keys_[i]);
        if (row == rows_.end()) {
          // A row costs about a millisecond to build and measure (the first ones several):
          // the frame waits only for the rows it shows.
          const bool inView = offsets_[i + 1] - kGap > top && offsets_[i] < top + page;
          if (!inView && !withMargin_) {
            marginMissing = true;
            continue;
          }
          // Not at its place yet, so that place() allocates it: the layout allocates its
          // children before this runs, and a row only put would show in the next frame.
          row = rows_.emplace(keys_[i], Row{.widget = buildRow(i), .index = i, .y = -1}).first;
        }
        // A built row is measured again on every pass: its height also changes at the same
        // width, when the base text size is restyled or a setting hides or shows its lines.
        // Its size request is cached by GTK until it changes, so this costs little.
        const int height = measure(*row->second.widget);
        if (height != heights_[i]) {
          heights_[i] = height;
          measured_[keys_[i]] = height;
          changed = true;
        }
      }
      if (!changed)
        break;
      computeOffsets();
      layout_.setContentSize(std::max(1, width_), offsets_[count] + kPadding);
      const double upper = std::max<double>(offsets_[count] + kPadding, page);
      adjustment->set_value(atEnd ? upper - page : offsets_[anchor] + anchorShift);
    }
  }
  std::vector<std::string> gone;
  for (const auto& [key, row] : rows_) {
    if (row.index < first || row.index >= end)
      gone.push_back(key);
  }
  for (const std::string& key : gone)
    dropRow(key);
  // With the focus gone with its row, the keys would no longer reach the list.
  if (lostFocus_ && end > first && !focusWidget())
    focusInView(refocusIndex(first, end));
  lostFocus_.reset();
  for (auto& [key, row] : rows_) {
    // Moving a row queues a new layout, so only rows whose place changed are moved.
    const int y = offsets_[row.index];
    if (row.y != y)
      place(row, y);
  }
  layout_.setContentSize(std::max(1, width_), count > 0 ? offsets_[count] + kPadding : 0);
  layingOut_ = false;
  if (marginMissing && !marginIdle_.connected())
    marginIdle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &DropListBody::buildMargin));
}

bool DropListBody::buildMargin() {
  withMargin_ = true;
  layoutRows();
  withMargin_ = false;
  return false;
}

void DropListBody::place(Row& row, int y) {
  row.y = y;
  layout_.move(*row.widget, kPadding, y);
  // A row that only queued a resize is given its previous allocation again unless the layout
  // itself is allocated anew, which moving a row during the layout's allocation does not bring
  // about: so the row is allocated here at its new place, at the size the layout gives it.
  Gtk::Requisition minimum;
  Gtk::Requisition natural;
  row.widget->get_preferred_size(minimum, natural);
  Gtk::Allocation allocation(kPadding, y, minimum.width, minimum.height);
  row.widget->size_allocate(allocation);
}

Gtk::Widget* DropListBody::buildRow(std::size_t index) {
  const auto& drop = state_.list[index];
  std::string preview = services().get<DropListCubit>().previewText(*drop);
  Gtk::Widget* row = nullptr;
  if (state_.isTrash) {
    row = Gtk::make_managed<DropItemTrashed>(drop, preview);
  } else {
    row = Gtk::make_managed<DropListItem>(DropListItem::Params{
        .row = drop,
        .preview = std::move(preview),
        .isSortable = false,
        .showOccurred = state_.isOccurred,
        .showArea = state_.isAllAreas,
    });
  }
  row->set_size_request(std::max(1, width_ - 2 * kPadding), -1);
  layout_.put(*row, kPadding, offsets_[index]);
  row->show_all();
  return row;
}

int DropListBody::measure(Gtk::Widget& row) const {
  // The layout gives a row its minimum size, so that is what is measured.
  int minimumWidth = 0;
  int naturalWidth = 0;
  row.get_preferred_width(minimumWidth, naturalWidth);
  int minimumHeight = 0;
  int naturalHeight = 0;
  row.get_preferred_height_for_width(std::max(minimumWidth, width_ - 2 * kPadding), minimumHeight,
                                     naturalHeight);
  return std::max(1, minimumHeight);
}

int DropListBody::rowHeight(std::size_t index) const {
  return heights_[index] > 0 ? heights_[index] : estimate_;
}

void DropListBody::computeOffsets() {
  long long sum = 0;
  long long known = 0;
  for (const int height : heights_) {
    if (height > 0) {
      sum += height;
      ++known;
    }
  }
  estimate_ = known > 0 ? static_cast<int>(sum / known) : kDefaultEstimate;
  offsets_.resize(heights_.size() + 1);
  offsets_[0] = kPadding;
  for (std::size_t i = 0; i < heights_.size(); ++i)
    offsets_[i + 1] = offsets_[i] + rowHeight(i) + kGap;
}

std::size_t DropListBody::rowAt(double y) const {
  // The last row whose top is at or above y.
  const auto rowsEnd = offsets_.end() - 1;
  const auto after = std::upper_bound(offsets_.begin(), rowsEnd, y);
  if (after == offsets_.begin())
    return 0;
  return static_cast<std::size_t>(after - offsets_.begin()) - 1;
}

void DropListBody::dropRow(const std::string& key) {
  const auto row = rows_.find(key);
  if (row == rows_.end())
    return;
  if (&row->second == focusedRow())
    lostFocus_ = LostFocus{.id = key.substr(0, key.find('\n')), .index = row->second.index};
  Gtk::Widget* widget = row->second.widget;
  rows_.erase(row);
  // A managed widget is deleted by destroying it, not by taking it out of the layout.
  gtk_widget_destroy(GTK_WIDGET(widget->gobj()));
}

void DropListBody::dropAllRows() {
  while (!rows_.empty())
    dropRow(rows_.begin()->first);
}

Gtk::Widget* DropListBody::focusWidget() {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  return window ? window->get_focus() : nullptr;
}

DropListBody::Row* DropListBody::focusedRow() {
  const Gtk::Widget* focus = focusWidget();
  if (!focus)
    return nullptr;
  for (auto& [key, row] : rows_) {
    if (focus == row.widget || focus->is_ancestor(*row.widget))
      return &row;
  }
  return nullptr;
}

std::size_t DropListBody::refocusIndex(std::size_t first, std::size_t end) const {
  // The same drop when its new row is near the view, else the row now where it was.
  const std::string prefix = lostFocus_->id + '\n';
  for (std::size_t i = first; i < end; ++i) {
    if (keys_[i].starts_with(prefix))
      return i;
  }
  return std::clamp(lostFocus_->index, first, end - 1);
}

void DropListBody::focusInView(std::size_t index) {
  const auto adjustment = layout_.get_vadjustment();
  const double top = adjustment->get_value();
  const double bottom = top + adjustment->get_page_size();
  const auto distance = [index](const Row& row) {
    return row.index > index ? row.index - index : index - row.index;
  };
  for (const bool whole : {true, false}) {
    Row* nearest = nullptr;
    for (auto& [key, row] : rows_) {
      const int rowTop = offsets_[row.index];
      const int rowBottom = offsets_[row.index + 1] - kGap;
      const bool shown =
          whole ? rowTop >= top && rowBottom <= bottom : rowBottom > top && rowTop < bottom;
      if (shown && (!nearest || distance(row) < distance(*nearest)))
        nearest = &row;
    }
    if (nearest) {
      focusRow(nearest->index);
      return;
    }
  }
}

bool DropListBody::focusRow(std::size_t index) {
  const auto row = rows_.find(keys_[index]);
  if (row == rows_.end())
    return false;
  // The row is in view already; a row built just now has no allocation yet, which the focus
  // adjustment would scroll to.
  gtk_container_set_focus_vadjustment(layout_.Gtk::Container::gobj(), nullptr);
  row->second.widget->grab_focus();
  layout_.set_focus_vadjustment(scroll_.get_vadjustment());
  return true;
}

bool DropListBody::onKeyPress(GdkEventKey* event) {
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0)
    return false;
  const Row* focused = focusedRow();
  if (!focused)
    return false;
  const auto adjustment = layout_.get_vadjustment();
  const double value = adjustment->get_value();
  const double last = std::max(0.0, adjustment->get_upper() - adjustment->get_page_size());
  switch (event->keyval) {
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      adjustment->set_value(0);
      focusInView(0);
      return true;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      adjustment->set_value(last);
      focusInView(keys_.size() - 1);
      return true;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: {
      const bool down = event->keyval == GDK_KEY_Page_Down || event->keyval == GDK_KEY_KP_Page_Down;
      const double wanted = value + (down ? 1 : -1) * adjustment->get_page_increment();
      // The focus keeps its place in the view; where the view stops at an end, the focus goes
      // on by the rest of the page.
      const double spot = offsets_[focused->index] - value;
      const double shortfall = wanted - std::clamp(wanted, 0.0, last);
      adjustment->set_value(wanted);
      focusInView(rowAt(adjustment->get_value() + spot + shortfall));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace zorv
