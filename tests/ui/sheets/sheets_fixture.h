#pragma once

#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_start.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "notes/flow_active_list_cubit.h"
#include "notes/init_new_doc.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "runtime/service_registry.h"
#include "storage/areas_cubit.h"
#include "storage/init_area_tags.h"
#include "storage/memory_secret_store.h"
#include "storage/store.h"
#include "storage/store_counts_cubit.h"
#include "storage/tags_cubit.h"
#include "support/temp_dir.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/support/gui_fixture.h"

namespace zorv::testing {

// 2025-06-15 12:00 UTC: the same calendar day in every time zone within eleven hours of UTC.
inline constexpr std::int64_t kTestNow = 1749988800000000;

using Texts = std::vector<std::string>;

// Every widget of type T under `root` (included), in child order.
template <typename T>
std::vector<T*> widgetsOf(Gtk::Widget& root) {
  std::vector<T*> found;
  if (auto* match = dynamic_cast<T*>(&root))
    found.push_back(match);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      auto inner = widgetsOf<T>(*child);
      found.insert(found.end(), inner.begin(), inner.end());
    }
  }
  return found;
}

// The texts of the labels under `root` that are not hidden themselves, in child order.
inline Texts textsOf(Gtk::Widget& root) {
  Texts texts;
  for (Gtk::Label* label : widgetsOf<Gtk::Label>(root)) {
    if (label->get_visible())
      texts.push_back(label->get_text());
  }
  return texts;
}

inline Texts iconsOf(Gtk::Widget& root) {
  Texts icons;
  for (Gtk::Image* image : widgetsOf<Gtk::Image>(root))
    icons.push_back(image->get_icon_name());
  return icons;
}

// The button under `root` whose labels read `text`.
inline Gtk::Button* buttonWithText(Gtk::Widget& root, const std::string& text) {
  for (Gtk::Button* button : widgetsOf<Gtk::Button>(root)) {
    for (const std::string& each : textsOf(*button)) {
      if (each == text)
        return button;
    }
  }
  return nullptr;
}

// A GUI test on a manual clock at kTestNow.
class ClockedGuiTest : public GuiTest {
 protected:
  ManualScheduler scheduler_{kTestNow};
  ScopedScheduler scoped_{scheduler_};
};

// Sheets over a started app with real stores in their own folder.
class SheetsTest : public ClockedGuiTest {
 protected:
  SheetsTest() {
    blockOn(startApp(AppEnvironment{.dataDir = data_.path(),
                                    .secretStore = std::make_shared<MemorySecretStore>()}));
  }
  ~SheetsTest() override {
    // The services hold timers of this test's scheduler: they go while it still exists.
    closeBottomSheet();
    pumpEvents();
    services().reset();
  }

  DropDoc putDrop(const std::string& id, const std::string& area, TextSet tags = {},
                  bool trashed = false) {
    DropDoc drop = initNewDrop(area, DropType::text);
    drop.id = id;
    drop.title = id;
    drop.tags = std::move(tags);
    if (trashed)
      drop.deletedAt = drop.createdAt;
    return blockOn(services().get<Store<DropDoc>>().put(id, drop));
  }
  FlowDoc putFlow(const std::string& id, const std::string& area, const std::string& title) {
    FlowDoc flow = initNewFlow(area);
    flow.id = id;
    flow.title = title;
    return blockOn(services().get<Store<FlowDoc>>().put(id, flow));
  }
  // What the change listeners would do after their quiet period: counts, known areas and tags,
  // the flows a drop can join.
  void refresh() {
    ServiceRegistry& registry = services();
    blockOn(registry.get<StoreCountsCubit<DropDoc>>().fetch());
    blockOn(registry.get<StoreCountsCubit<FlowDoc>>().fetch());
    blockOn(initAreaTags(registry.get<Store<DropDoc>>(), registry.get<Store<FlowDoc>>(),
                         registry.get<AreasCubit>(), registry.get<TagsCubit>()));
    blockOn(registry.get<FlowActiveListCubit>().reloadList());
  }
  // Opens the sheet as callers do and lets it lay out.
  template <typename T>
  T& open(T* sheet) {
    openBottomSheet(sheet);
    pumpEvents();
    return *sheet;
  }

  TempDir data_;
};

}  // namespace zorv::testing
