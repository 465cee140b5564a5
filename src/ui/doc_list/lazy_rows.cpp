/*
 * Shows a long list through the few row widgets near the viewport. setRows(), allocation,
 * scrolling and scrollTo() all end in layoutRows(), which turns known and estimated heights into
 * offsets_, builds and measures the rows in range, repeats while heights change, then drops the
 * rows out of range and places the rest. keys_ and heights_ run by index and offsets_ has one
 * entry more; rows_ and measured_ go by key, so widgets and heights survive a reordering.
 */
#include "ui/doc_list/lazy_rows.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace zorv {

namespace {

// Logical pixels around the list and below each row.
constexpr int kPadding = 5;
constexpr int kGap = 5;
constexpr int kDefaultEstimate = 96;
// Rows are built this far beyond each edge of the viewport, so a short scroll finds them ready.
constexpr double kMarginPages = 0.5;
constexpr double kMinMargin = 200;
constexpr int kLayoutPasses = 4;

}  // namespace

LazyRows::LazyRows() {
  empty_.set_halign(Gtk::ALIGN_CENTER);
  empty_.set_valign(Gtk::ALIGN_CENTER);
  empty_.set_line_wrap(true);
  empty_.set_justify(Gtk::JUSTIFY_CENTER);
  // Without this a show_all() on the window would show the note and the spinner regardless of
  // showEmpty() and setLoading().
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
      // Measured heights hold for one width only, so all return to 0, which stands for unknown,
      // and are estimated until measured again.
      measured_.clear();
      std::fill(heights_.begin(), heights_.end(), 0);
      for (auto& [key, row] : rows_)
        row.widget->set_size_request(std::max(1, width_ - 2 * kPadding), -1);
    }
    layoutRows();
  });
  scrolled_ = layout_.get_vadjustment()->signal_value_changed().connect(
      sigc::mem_fun(*this, &LazyRows::layoutRows));
}

LazyRows::~LazyRows() {
  scrolled_.disconnect();
}

// Keys must be unique, since one widget and one height are stored per key. A key that was already
// built keeps its widget, so `build` is not asked for it again while it stays in range.
void LazyRows::setRows(std::vector<std::string> keys, Builder build) {
  build_ = std::move(build);
  keys_ = std::move(keys);
  heights_.assign(keys_.size(), 0);
  std::unordered_set<std::string> present;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    present.insert(keys_[i]);
    const auto height = measured_.find(keys_[i]);
    if (height != measured_.end())
      heights_[i] = height->second;
    const auto row = rows_.find(keys_[i]);
    if (row != rows_.end())
      row->second.index = i;
  }
  std::vector<std::string> gone;
  for (const auto& [key, row] : rows_) {
    if (!present.contains(key))
      gone.push_back(key);
  }
  for (const std::string& key : gone)
    dropRow(key);
  showEmpty();
  layoutRows();
}

void LazyRows::setEmptyText(const std::string& text) {
  empty_.set_text(text);
  showEmpty();
}

void LazyRows::setLoading(bool loading) {
  loading_ = loading;
  spinner_.set_visible(loading);
  if (loading)
    spinner_.start();
  else
    spinner_.stop();
  showEmpty();
}

void LazyRows::showEmpty() {
  empty_.set_visible(keys_.empty() && !loading_);
}

Gtk::Widget* LazyRows::builtRow(std::size_t index) const {
  if (index >= keys_.size())
    return nullptr;
  const auto row = rows_.find(keys_[index]);
  return row == rows_.end() ? nullptr : row->second.widget;
}

// With two rows of 100 the offsets are 5, 110 and 215: y = 150 lies above the middle of row 1, at
// 160, and gives 1, while 170 gives 2.
std::size_t LazyRows::insertionIndex(double y) const {
  if (keys_.empty())
    return 0;
  const std::size_t row = rowAt(y);
  const double middle = offsets_[row] + rowHeight(row) / 2.0;
  return y < middle ? row : row + 1;
}

void LazyRows::scrollTo(std::size_t index) {
  if (index >= keys_.size())
    return;
  const auto adjustment = layout_.get_vadjustment();
  const double top = offsets_[index];
  const double bottom = offsets_[index + 1] - kGap;
  const double value = adjustment->get_value();
  const double page = adjustment->get_page_size();
  // A row already in full view does not move the list. With value 300 and page 400, a row from 600
  // to 750 ends below 700, so the value becomes 750 + 5 - 400 = 355.
  if (top < value)
    adjustment->set_value(top - kPadding);
  else if (bottom > value + page)
    adjustment->set_value(bottom + kPadding - page);
  layoutRows();
}

void LazyRows::layoutRows() {
  // Setting the adjustment below emits the signal that calls this method, so nested calls end
  // here.
  if (layingOut_)
    return;
  layingOut_ = true;
  const auto adjustment = layout_.get_vadjustment();
  const std::size_t count = keys_.size();
  std::size_t first = 0;
  std::size_t end = 0;
  computeOffsets();
  if (width_ > 0 && count > 0) {
    // True heights shift the offsets and can bring other rows into range, so the range is worked
    // out anew until no height changes, at most kLayoutPasses times.
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
      const double top = adjustment->get_value();
      double page = adjustment->get_page_size();
      if (page <= 0)
        page = layout_.get_allocated_height();
      // The first row on screen keeps its place when heights above it become known.
      const std::size_t anchor = rowAt(top);
      // With top 250 and the anchor at 215 the shift is 35; if the rows above grow by 20, the
      // value becomes 235 + 35 = 270.
      const double anchorShift = top - offsets_[anchor];
      const double margin = std::max(kMinMargin, page * kMarginPages);
      first = rowAt(top - margin);
      end = first;
      while (end < count && offsets_[end] < top + page + margin)
        ++end;
      bool changed = false;
      for (std::size_t i = first; i < end; ++i) {
        auto row = rows_.find(keys_[i]);
        if (row == rows_.end()) {
          Gtk::Widget* widget = build_(i);
          widget->set_size_request(std::max(1, width_ - 2 * kPadding), -1);
          layout_.put(*widget, kPadding, offsets_[i]);
          widget->show_all();
          // Not at its place yet, so that place() allocates it: the layout allocates its
          // children before this runs, and a row only put would show in the next frame.
          row = rows_.emplace(keys_[i], Row{.widget = widget, .index = i, .y = -1}).first;
        }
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
      adjustment->set_value(offsets_[anchor] + anchorShift);
    }
  }
  // Keys are gathered first because dropRow() erases from rows_. Without a width or without keys
  // the range is empty and every built row goes.
  std::vector<std::string> gone;
  for (const auto& [key, row] : rows_) {
    if (row.index < first || row.index >= end)
      gone.push_back(key);
  }
  for (const std::string& key : gone)
    dropRow(key);
  for (auto& [key, row] : rows_) {
    const int y = offsets_[row.index];
    if (row.y != y)
      place(row, y);
  }
  layout_.setContentSize(std::max(1, width_), count > 0 ? offsets_[count] + kPadding : 0);
  layingOut_ = false;
}

void LazyRows::place(Row& row, int y) {
  row.y = y;
  layout_.move(*row.widget, kPadding, y);
  // Moving a row during the layout's own allocation does not allocate it again: do it here.
  Gtk::Requisition minimum;
  Gtk::Requisition natural;
  row.widget->get_preferred_size(minimum, natural);
  Gtk::Allocation allocation(kPadding, y, minimum.width, minimum.height);
  row.widget->size_allocate(allocation);
}

int LazyRows::measure(Gtk::Widget& row) const {
  int minimumWidth = 0;
  int naturalWidth = 0;
  row.get_preferred_width(minimumWidth, naturalWidth);
  int minimumHeight = 0;
  int naturalHeight = 0;
  row.get_preferred_height_for_width(std::max(minimumWidth, width_ - 2 * kPadding), minimumHeight,
                                     naturalHeight);
  // At least 1, because 0 in heights_ means not measured.
  return std::max(1, minimumHeight);
}

int LazyRows::rowHeight(std::size_t index) const {
  return heights_[index] > 0 ? heights_[index] : estimate_;
}

// Unknown heights take the mean of the known ones: 80, 0 and 100 give an estimate of 90 and
// offsets 5, 90, 185 and 290.
void LazyRows::computeOffsets() {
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

// The last offset is the end of the list and is left out of the search, so y past the end gives
// the last row, and y above the first row gives 0. A gap belongs to the row above it.
std::size_t LazyRows::rowAt(double y) const {
  const auto rowsEnd = offsets_.end() - 1;
  const auto after = std::upper_bound(offsets_.begin(), rowsEnd, y);
  if (after == offsets_.begin())
    return 0;
  return static_cast<std::size_t>(after - offsets_.begin()) - 1;
}

void LazyRows::dropRow(const std::string& key) {
  const auto row = rows_.find(key);
  if (row == rows_.end())
    return;
  Gtk::Widget* widget = row->second.widget;
  rows_.erase(row);
  // A managed widget is deleted by destroying it, not by taking it out of the layout.
  gtk_widget_destroy(GTK_WIDGET(widget->gobj()));
}

}  // namespace zorv
