#pragma once

#include <gtkmm/container.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_start.h"
#include "app/in_route.h"
#include "documents/drop_doc.h"
#include "documents/timestamp.h"
#include "documents/zorv_id.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_list_cubit.h"
#include "notes/init_new_doc.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/key_storage.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"
#include "storage/store.h"
#include "ui/navigate/router.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {

// The texts of the labels under `root` that are shown (they and their parents visible).
inline std::vector<std::string> shownTexts(Gtk::Widget& root) {
  const auto shown = [&root](Gtk::Widget* widget) {
    for (; widget != nullptr && widget != &root; widget = widget->get_parent()) {
      if (!widget->is_visible())
        return false;
    }
    return true;
  };
  std::vector<std::string> texts;
  for (Gtk::Label* label : findAll<Gtk::Label>(root)) {
    if (shown(label))
      texts.push_back(label->get_text());
  }
  return texts;
}

// The first widget of type T under `root` whose accessible name is `name`, or null.
template <typename T>
T* findNamed(Gtk::Widget& root, const std::string& name) {
  const std::vector<T*> found = findAllNamed<T>(root, name);
  return found.empty() ? nullptr : found.front();
}

// The moment of the first drop a test writes; later ones follow a second apart.
inline constexpr std::int64_t kFirstMoment = 1'700'000'000'000'000;

// Drop number i of a generated list: "Drop i" in the area "work", written at the i-th second
// after kFirstMoment.
inline DropDoc numberedDrop(int i) {
  DropDoc drop;
  const std::int64_t micros = kFirstMoment + static_cast<std::int64_t>(i) * 1'000'000;
  drop.id = ZorvId::customId(micros);
  drop.area = "work";
  drop.title = "Drop " + std::to_string(i);
  drop.createdAt = formatTimestamp(micros);
  drop.updatedAt = drop.createdAt;
  return drop;
}

// A window whose root page is a widget under test.
class PageTest : public GuiTest {
 protected:
  // Shows the widget `make` builds as the root page; the root is built again on every
  // navigation, so the page is looked up through page().
  void showRoot(std::function<Gtk::Widget*()> make) {
    shell_->router().addRoute(routeRoot(),
                              [this, make](const RouteContext&) -> std::optional<RoutePage> {
                                page_ = make();
                                return RoutePage{.main = page_};
                              });
    shell_->router().go("/");
    pumpEvents();
  }
  Gtk::Widget& page() { return *page_; }

  // Lets navigation to /drops/:id land on a placeholder page.
  void acceptDropRoutes() {
    shell_->router().addRoute(routeDropGet(), [](const RouteContext&) -> std::optional<RoutePage> {
      return RoutePage{.main = Gtk::make_managed<Gtk::Label>("drop")};
    });
  }

 private:
  Gtk::Widget* page_ = nullptr;
};

// Every store and state holder of the application over a fresh data folder, the filter on the
// area "work".
class DropListTest : public PageTest {
 protected:
  DropListTest() : DropListTest(nullptr) {}
  // `seed` writes to the drops' database before the application starts, so no change listener
  // hears it.
  explicit DropListTest(const std::function<void(Store<DropDoc>&)>& seed) {
    std::filesystem::create_directories(dataDir());
    if (seed) {
      KeyStorage keys(*secrets_);
      auto store = blockOn(initStore<DropDoc>(dataDir(), keys, getStoreName(DocType::drop)));
      seed(*store);
    }
    blockOn(startApp(AppEnvironment{.dataDir = dataDir(), .secretStore = secrets_}));
    filter().setArea("work");
    reload();
  }

  std::filesystem::path dataDir() const { return dir_.path() / "data"; }
  static Store<DropDoc>& drops() { return services().get<Store<DropDoc>>(); }
  static DocFilterCubit& filter() { return services().get<DocFilterCubit>(); }
  static DropListCubit& dropList() { return services().get<DropListCubit>(); }

  // A new text drop in "work" with a unique id, a change time later than the drops before it
  // and the given changes, written to the store.
  DropDoc addDrop(const std::function<void(DropDoc&)>& edit = {}) {
    DropDoc drop = initNewDrop("work", DropType::text);
    const std::int64_t micros = kFirstMoment + (++added_) * 1'000'000;
    drop.id = ZorvId::customId(micros);
    drop.createdAt = formatTimestamp(micros);
    drop.updatedAt = drop.createdAt;
    if (edit)
      edit(drop);
    blockOn(drops().put(drop.id, drop));
    return drop;
  }

  void reload() {
    blockOn(dropList().reloadList());
    pumpEvents();
  }

 private:
  std::shared_ptr<MemorySecretStore> secrets_ = std::make_shared<MemorySecretStore>();
  int added_ = 0;
};

// A delta body holding one paragraph of text.
inline std::vector<Json> textBody(const std::string& text) {
  return {Json{{"insert", text + "\n"}}};
}

}  // namespace zorv::testing
