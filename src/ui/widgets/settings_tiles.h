#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <functional>
#include <span>
#include <string>

#include "app/app_settings.h"
#include "app/app_settings_cubit.h"
#include "runtime/subscription.h"

namespace zorv {

// A switch row bound to one yes/no setting of the frame's settings holder: its label wraps in
// narrow windows and names the switch.
class ToggleTile : public Gtk::Box {
 public:
  using Read = std::function<bool(const AppSettings&)>;
  using Toggle = std::function<void(AppSettingsCubit&)>;

  // `key` is the translation key of the label; `read` picks the setting, `toggle` flips it.
  ToggleTile(const std::string& key, Read read, Toggle toggle);

  Gtk::Label& label() { return label_; }
  Gtk::Switch& valueSwitch() { return switch_; }

 private:
  void showValue(bool value);

  Read read_;
  Toggle toggle_;
  Gtk::Label label_;
  Gtk::Switch switch_;
  bool value_ = false;
  // Set while the box follows the state, so that this is not taken for the user's click.
  bool following_ = false;
  Subscription settings_;
};

// A row bound to a setting that steps through a fixed list of reals: the label names the other
// values, the trailing text shows the current one; activating it steps to the next value.
class ValueTile : public Gtk::Button {
 public:
  using Read = std::function<double(const AppSettings&)>;
  using Step = std::function<void(AppSettingsCubit&)>;

  ValueTile(std::string key, std::span<const double> values, Read read, Step step);

 protected:
  void on_clicked() override;

 private:
  void showValue(double value);

  std::string key_;
  std::span<const double> values_;
  Read read_;
  Step step_;
  double value_ = 0;
  Gtk::Box box_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Label label_;
  Gtk::Label trailing_;
  Subscription settings_;
};

// A real as the settings show it: the shortest exact form with at least one decimal
// (1.0, 1.15, 1200.0), whatever the locale.
std::string formatSettingValue(double value);

}  // namespace zorv
