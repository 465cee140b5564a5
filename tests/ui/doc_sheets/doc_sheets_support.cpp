#include "ui/doc_sheets/doc_sheets_support.h"

#include <gdk/gdk.h>
#include <gdkmm/window.h>
#include <gtk/gtk.h>
#include <gtkmm/window.h>

#include <memory>
#include <vector>

#include "app/app_start.h"
#include "notes/init_new_doc.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/areas_cubit.h"
#include "storage/init_area_tags.h"
#include "storage/memory_secret_store.h"
#include "storage/store_lookup.h"
#include "storage/tags_cubit.h"

namespace zorv::testing {

void pumpFor(std::chrono::milliseconds duration) {
  const gint64 end = g_get_monotonic_time() + duration.count() * 1000;
  while (g_get_monotonic_time() < end)
    pumpEvents();
}

namespace {

// The window that receives the widget's pointer events: its own input window (a button has
// one) or the window it draws on.
GdkWindow* eventWindowOf(Gtk::Widget& widget) {
  std::vector<GdkWindow*> pending = {widget.get_window()->gobj()};
  while (!pending.empty()) {
    GdkWindow* window = pending.back();
    pending.pop_back();
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    if (owner == widget.gobj())
      return window;
    for (GList* child = gdk_window_peek_children(window); child != nullptr; child = child->next)
      pending.push_back(GDK_WINDOW(child->data));
  }
  return widget.get_window()->gobj();
}

// Where a press lands: the receiving window (held) and the point in it.
struct PressTarget {
  Glib::RefPtr<Gdk::Window> window;
  int x = 0;
  int y = 0;
};

PressTarget targetOf(Gtk::Widget& widget) {
  GdkWindow* window = eventWindowOf(widget);
  gpointer owner = nullptr;
  gdk_window_get_user_data(window, &owner);
  // The middle of the widget in the coordinates of the receiving window; a widget without a
  // window of its own is placed by its allocation within its ancestor's window.
  PressTarget target{Glib::wrap(window, true), widget.get_allocated_width() / 2,
                     widget.get_allocated_height() / 2};
  if (owner != widget.gobj()) {
    target.x += widget.get_allocation().get_x();
    target.y += widget.get_allocation().get_y();
  }
  return target;
}

void sendButton(const PressTarget& target, GdkEventType type, unsigned button) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(target.window->gobj()));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = target.x;
  event->button.y = target.y;
  int originX = 0;
  int originY = 0;
  gdk_window_get_origin(target.window->gobj(), &originX, &originY);
  event->button.x_root = originX + target.x;
  event->button.y_root = originY + target.y;
  event->button.button = button;
  event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK << (button - 1) : 0;
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  gdk_event_set_device(event, pointer);
  gdk_event_set_source_device(event, pointer);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace

void pressOn(Gtk::Widget& widget, unsigned button, std::chrono::milliseconds hold) {
  // The release goes where the press went, as the pointer's grab makes it: the press may have
  // replaced the widget meanwhile.
  const PressTarget target = targetOf(widget);
  sendButton(target, GDK_BUTTON_PRESS, button);
  pumpFor(hold);
  sendButton(target, GDK_BUTTON_RELEASE, button);
  pumpEvents();
}

DocSheetsTest::DocSheetsTest() {
  blockOn(startApp(AppEnvironment{.dataDir = data_.path(),
                                  .secretStore = std::make_shared<MemorySecretStore>()}));
}

DropDoc DocSheetsTest::addDrop(const DropDoc::Changes& changes, DropType type) {
  DropDoc drop = initNewDrop("work", type).copyWith(changes);
  blockOn(getStore<DropDoc>().put(drop.id, drop));
  return drop;
}

std::optional<DropDoc> DocSheetsTest::stored(const std::string& id) {
  return blockOn(getStore<DropDoc>().get(id));
}

void DocSheetsTest::collectAreaTags() {
  ServiceRegistry& registry = services();
  blockOn(initAreaTags(getStore<DropDoc>(), getStore<FlowDoc>(), registry.get<AreasCubit>(),
                       registry.get<TagsCubit>()));
}

}  // namespace zorv::testing
