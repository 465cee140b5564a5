/*
 * Rows that show one setting and change it through the settings cubit. A tile first shows the
 * current state, then listens for new ones. The user's action only runs the toggle or step that
 * was passed in; the new value comes back through the listener, which calls showValue when it
 * differs from value_.
 */
#include "ui/widgets/settings_tiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "app/translations.h"
#include "ui/frame/ui_context.h"

namespace zorv {

std::string formatSettingValue(double value) {
  // Tiny values give the longest fixed form: 5e-324 takes 326 characters, so the conversion cannot
  // run out of room.
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  std::string text(buffer.data(), result.ptr);
  // Only digits and a minus sign mean that no decimal point was written: 1200 gives "1200" and
  // becomes "1200.0", while 1.15 stays as it is.
  const bool whole = std::all_of(text.begin(), text.end(),
                                 [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
  if (whole)
    text += ".0";
  return text;
}

ToggleTile::ToggleTile(const std::string& key, Read read, Toggle toggle)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12),
      read_(std::move(read)),
      toggle_(std::move(toggle)) {
  label_.set_text(tr(key));
  label_.set_xalign(0);
  label_.set_line_wrap(true);
  label_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label_.set_hexpand(true);
  label_.set_mnemonic_widget(switch_);
  switch_.set_valign(Gtk::ALIGN_CENTER);
  switch_.get_accessible()->set_name(label_.get_text());
  get_accessible()->set_name(label_.get_text());
  pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
  pack_end(switch_, Gtk::PACK_SHRINK);
  set_margin_start(8);
  set_margin_end(8);
  set_margin_top(4);
  set_margin_bottom(4);
  showValue(read_(appSettingsCubit().state()));
  switch_.property_active().signal_changed().connect([this] {
    // toggle_ flips the setting instead of assigning it, so it runs only when the switch has left
    // value_, the last value read from the settings.
    if (following_ || switch_.get_active() == value_)
      return;
    // Last: a setting such as the theme may rebuild the page, and this tile with it.
    toggle_(appSettingsCubit());
  });
  settings_ = appSettingsCubit().listen([this](const AppSettings& state) {
    const bool value = read_(state);
    if (value != value_)
      showValue(value);
  });
}

void ToggleTile::showValue(bool value) {
  value_ = value;
  // set_active notifies synchronously, so the flag has to cover just this call.
  following_ = true;
  switch_.set_active(value);
  following_ = false;
}

// Only a view of the list is kept: the array behind values must outlive the tile, because
// showValue walks it again at each change.
ValueTile::ValueTile(std::string key, std::span<const double> values, Read read, Step step)
    : key_(std::move(key)), values_(values), read_(std::move(read)), step_(std::move(step)) {
  label_.set_xalign(0);
  label_.set_line_wrap(true);
  label_.set_hexpand(true);
  trailing_.get_style_context()->add_class("dim-label");
  box_.pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
  box_.pack_end(trailing_, Gtk::PACK_SHRINK);
  add(box_);
  set_relief(Gtk::RELIEF_NONE);
  showValue(read_(appSettingsCubit().state()));
  settings_ = appSettingsCubit().listen([this](const AppSettings& state) {
    const double value = read_(state);
    if (value != value_)
      showValue(value);
  });
}

void ValueTile::showValue(double value) {
  value_ = value;
  std::string others;
  for (const double each : values_) {
    // The comparison is exact. With 1.0, 1.15 and 1.3 in the list and 1.15 current, the label gets
    // "1.0; 1.3"; a current value that is not in the list leaves all of them named.
    if (each == value)
      continue;
    if (!others.empty())
      others += "; ";
    others += formatSettingValue(each);
  }
  label_.set_text(tr(key_, {{"list", others}}));
  trailing_.set_text(formatSettingValue(value));
  get_accessible()->set_name(label_.get_text());
}

void ValueTile::on_clicked() {
  Gtk::Button::on_clicked();
  step_(appSettingsCubit());
}

}  // namespace zorv
