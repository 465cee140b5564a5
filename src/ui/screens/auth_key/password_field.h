#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "runtime/scheduler.h"

namespace zorv {

// A one-line password input in an outlined frame with its label. The content is drawn as "•"
// until the eye button shows it; a shown password hides itself again after `autoHide`.
class PasswordField : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kAutoHide{5000};

  PasswordField(std::function<void(const std::string&)> onChanged, const std::string& label,
                Scheduler& scheduler = currentScheduler(),
                std::chrono::milliseconds autoHide = kAutoHide);
  ~PasswordField() override;

  // Empty hides the error line.
  void setErrorText(const std::string& text);
  std::string errorText() const { return error_.get_visible() ? error_.get_text() : ""; }
  bool isShown() const { return entry_.get_visibility(); }
  Gtk::Entry& entry() { return entry_; }
  Gtk::Button& eyeButton() { return eye_; }

 private:
  void setShown(bool shown);
  void cancelAutoHide();

  std::function<void(const std::string&)> onChanged_;
  Scheduler& scheduler_;
  std::chrono::milliseconds autoHide_;
  std::optional<Scheduler::TimerId> hideTimer_;
  sigc::connection changed_;
  Gtk::Frame frame_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Entry entry_;
  Gtk::Button eye_;
  Gtk::Label error_;
};

}  // namespace zorv
