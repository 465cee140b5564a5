#pragma once

#include <gtkmm/box.h>
#include <gtkmm/gesturelongpress.h>
#include <gtkmm/gesturemultipress.h>

#include <functional>
#include <memory>

#include "notes/doc_filter.h"
#include "runtime/subscription.h"

namespace zorv {

// Holds one control drawn from the list filter (DocFilterCubit) and draws it anew whenever the
// part of the filter it shows changes. The new control takes the old one's place after the
// current event, since the change usually comes from a handler of the old control itself.
class DocFilterSlot : public Gtk::Box {
 public:
  // A managed control showing the filter.
  using Build = std::function<Gtk::Widget*(const DocFilter&)>;
  // Whether two filters look the same in the control.
  using Same = std::function<bool(const DocFilter&, const DocFilter&)>;

  // `onLongPress`, when given, runs on a long press of the control and on a right click (for
  // mouse users); the press then does not count as a tap.
  DocFilterSlot(Build build, Same same, std::function<void()> onLongPress = {});

 private:
  void follow(const DocFilter& filter);
  void show();
  void claimAndRun(const Glib::RefPtr<Gtk::Gesture>& gesture);

  Build build_;
  Same same_;
  std::function<void()> onLongPress_;
  DocFilter shown_;
  Gtk::Widget* control_ = nullptr;
  bool showQueued_ = false;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  Glib::RefPtr<Gtk::GestureLongPress> longPress_;
  Glib::RefPtr<Gtk::GestureMultiPress> rightClick_;
  Subscription filter_;
};

}  // namespace zorv
