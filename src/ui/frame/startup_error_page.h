#pragma once

#include <gtkmm/box.h>

#include <exception>

namespace zorv {

// Shown instead of the frame when start-up failed: what went wrong and what to do about it.
class StartupErrorPage : public Gtk::Box {
 public:
  explicit StartupErrorPage(const std::exception_ptr& error);
};

// The translated explanation of a start-up failure.
std::string startupErrorText(const std::exception_ptr& error);

}  // namespace zorv
