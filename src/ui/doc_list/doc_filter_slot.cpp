/*
 * Keeps the box's single control in step with DocFilterCubit: the subscription calls follow(),
 * which compares the new filter with the one last drawn and queues one idle call, and show() then
 * replaces the control through build_. The first control is built before the subscription starts,
 * so shown_ and control_ are set whenever follow() runs.
 */
#include "ui/doc_list/doc_filter_slot.h"

#include <glibmm/main.h>

#include <utility>

#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"

namespace zorv {

DocFilterSlot::DocFilterSlot(Build build, Same same, std::function<void()> onLongPress)
    : build_(std::move(build)), same_(std::move(same)), onLongPress_(std::move(onLongPress)) {
  DocFilterCubit& filter = services().get<DocFilterCubit>();
  if (onLongPress_) {
    // Both gestures watch the control from here, in the capture phase, so they outlive each
    // control and claim the press before the control's own click sees it.
    longPress_ = Gtk::GestureLongPress::create(*this);
    longPress_->set_propagation_phase(Gtk::PHASE_CAPTURE);
    longPress_->signal_pressed().connect([this](double, double) { claimAndRun(longPress_); });
    rightClick_ = Gtk::GestureMultiPress::create(*this);
    rightClick_->set_button(GDK_BUTTON_SECONDARY);
    rightClick_->set_propagation_phase(Gtk::PHASE_CAPTURE);
    rightClick_->signal_pressed().connect(
        [this](int, double, double) { claimAndRun(rightClick_); });
  }
  shown_ = filter.state();
  show();
  filter_ = filter.listen([this](const DocFilter& next) { follow(next); });
}

void DocFilterSlot::follow(const DocFilter& filter) {
  if (same_(shown_, filter) || showQueued_)
    return;
  showQueued_ = true;
  std::weak_ptr<bool> alive = life_;
  Glib::signal_idle().connect_once([this, alive] {
    // The box may be destroyed while the call waits; life_ goes with it.
    if (!alive.lock())
      return;
    showQueued_ = false;
    // The state is read now, not captured in follow(), so several changes before the idle call
    // give one control with the latest filter.
    shown_ = services().get<DocFilterCubit>().state();
    show();
  });
}

void DocFilterSlot::show() {
  if (control_ != nullptr)
    gtk_widget_destroy(control_->gobj());
  control_ = build_(shown_);
  pack_start(*control_, Gtk::PACK_SHRINK);
  control_->show_all();
}

void DocFilterSlot::claimAndRun(const Glib::RefPtr<Gtk::Gesture>& gesture) {
  gesture->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
  onLongPress_();
}

}  // namespace zorv
