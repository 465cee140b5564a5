#pragma once

#include <gtkmm/container.h>

#include "runtime/subscription.h"

namespace zorv {

// The frame of every page: centres the page at most `maxWidth` wide and, when two panels are
// enabled and the window is wide enough, shows the side panel beside it.
class MaxWidthContainer : public Gtk::Container {
 public:
  // Both widgets are managed and owned by the container; `side` may be null.
  MaxWidthContainer(Gtk::Widget* main, Gtk::Widget* side = nullptr);
  ~MaxWidthContainer() override;

  Gtk::Widget* mainWidget() const { return main_; }
  Gtk::Widget* sideWidget() const { return side_; }
  // The allocation the last layout gave each part (empty when hidden).
  Gtk::Allocation mainAllocation() const { return mainAllocation_; }
  Gtk::Allocation sideAllocation() const { return sideAllocation_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_remove(Gtk::Widget* child) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Gtk::Widget* main_;
  Gtk::Widget* side_;
  Gtk::Allocation mainAllocation_;
  Gtk::Allocation sideAllocation_;
  Subscription settings_;
};

}  // namespace zorv
