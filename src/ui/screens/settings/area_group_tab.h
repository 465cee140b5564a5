#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <functional>

#include "documents/areas_group.h"

namespace zorv {

// One tab of the area groups: the group's icon and name. Tabs of one row share a radio group, so
// exactly one is selected. A tab can be dragged onto another one.
class AreaGroupTab : public Gtk::RadioButton {
 public:
  // Called on the tab a group was dropped on, with the dragged group and this tab's group.
  using OnDrop = std::function<void(AreasGroup dragged, AreasGroup target)>;

  AreaGroupTab(Gtk::RadioButton::Group& radioGroup, AreasGroup group, OnDrop onDrop);

  AreasGroup group() const { return group_; }
  // The filled icon when the group holds an area, the outline one otherwise.
  void setFilled(bool filled);
  // The icon above the text instead of beside it.
  void setNarrow(bool narrow);

 protected:
  void on_drag_begin(const Glib::RefPtr<Gdk::DragContext>& context) override;
  void on_drag_end(const Glib::RefPtr<Gdk::DragContext>& context) override;
  void on_drag_data_get(const Glib::RefPtr<Gdk::DragContext>& context,
                        Gtk::SelectionData& selection, guint info, guint time) override;
  bool on_drag_motion(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                      guint time) override;
  void on_drag_leave(const Glib::RefPtr<Gdk::DragContext>& context, guint time) override;
  void on_drag_data_received(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                             const Gtk::SelectionData& selection, guint info, guint time) override;

 private:
  AreasGroup group_;
  OnDrop onDrop_;
  Gtk::Box box_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Image icon_;
  Gtk::Label label_;
};

}  // namespace zorv
