#pragma once

#include <glibmm/main.h>
#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zorv {

// The slots of a screen's bar and body, each built from a key of what it shows: a refresh
// rebuilds only the slot whose key changed. A refresh asked for runs once the current event
// handler has returned, as the handler may belong to a widget the rebuild replaces; the asks
// made until then give one refresh.
template <typename BarKey, typename BodyKey>
class KeyedSlots {
 public:
  struct Parts {
    std::function<BarKey()> barKey;
    std::function<BodyKey()> bodyKey;
    // Fill their slot, emptied already, from bar() or body().
    std::function<void()> buildBar;
    std::function<void()> buildBody;
    // Runs after every refresh, with both slots up to date.
    std::function<void()> refreshed = [] {};
  };

  explicit KeyedSlots(Parts parts) : parts_(std::move(parts)) {}

  Gtk::Box& barSlot() { return barSlot_; }
  Gtk::Box& bodySlot() { return bodySlot_; }

  // What the bar and the body were last built from; only after the first refresh.
  const BarKey& bar() const { return *bar_; }
  const BodyKey& body() const { return *body_; }

  void refresh() {
    BarKey bar = parts_.barKey();
    if (bar_ != bar) {
      bar_ = std::move(bar);
      rebuild(barSlot_, parts_.buildBar);
    }
    BodyKey body = parts_.bodyKey();
    if (body_ != body) {
      body_ = std::move(body);
      rebuild(bodySlot_, parts_.buildBody);
    }
    parts_.refreshed();
  }

  void scheduleRefresh() {
    if (refreshScheduled_)
      return;
    refreshScheduled_ = true;
    Glib::signal_idle().connect_once([this, life = std::weak_ptr<bool>(life_)] {
      if (life.expired())
        return;
      refreshScheduled_ = false;
      refresh();
    });
  }

 private:
  static void rebuild(Gtk::Box& slot, const std::function<void()>& build) {
    for (Gtk::Widget* child : slot.get_children())
      gtk_widget_destroy(child->gobj());
    build();
    slot.show_all();
  }

  Parts parts_;
  Gtk::Box barSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box bodySlot_{Gtk::ORIENTATION_VERTICAL};
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  std::optional<BarKey> bar_;
  std::optional<BodyKey> body_;
  bool refreshScheduled_ = false;
};

}  // namespace zorv
