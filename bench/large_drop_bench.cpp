// The app with one 1 MB drop among 20,000: start-up until the window's and the list's first
// frames, opening the large drop until its text is drawn, and going back until the list is drawn
// again, each with the longest stall of the main loop meanwhile (and for a second after, while
// deferred work runs) and the most processor time its thread used between two ticks of the meter
// ("busy", which a loaded machine does not stretch). Builds the real frame and screens over a
// generated store, so it needs a display: run it through scripts/test-session.sh.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/app_start.h"
#include "app/plugin_channels.h"
#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "drop_fixture.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "stall_meter.h"
#include "storage/key_storage.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"
#include "storage/store.h"
#include "ui/frame/base_app.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/drop/drop_list_screen.h"

namespace {

using zorv::Json;
using Clock = std::chrono::steady_clock;
using zorv::bench::StallMeter;

constexpr std::size_t kLargeBytes = 1024 * 1024;
constexpr const char* kLargeId = "large-drop";
// Deferred work (idle handlers, results of workers) is watched this long after each phase.
constexpr gint64 kSettleMicros = 1'000'000;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// About 1 MB of short lines, every tenth one a formatted list item with a bold word.
Json largeBody() {
  static const char* const kWords[] = {"river",   "garden", "letter", "draft",   "summer",
                                       "station", "budget", "window", "заметка", "неделя"};
  std::mt19937 random(7);
  Json ops = Json::array();
  std::size_t size = 0;
  for (int line = 0; size < kLargeBytes; ++line) {
    std::string text = "Line " + std::to_string(line) + ":";
    for (int word = 0; word < 8; ++word)
      text += std::string(" ") + kWords[random() % 10];
    size += text.size() + 1;
    if (line % 10 == 0) {
      ops.push_back({{"insert", text + " "}});
      ops.push_back({{"insert", "bold"}, {"attributes", {{"bold", true}}}});
      ops.push_back({{"insert", "\n"}, {"attributes", {{"list", "bullet"}}}});
    } else {
      ops.push_back({{"insert", text + "\n"}});
    }
  }
  return ops;
}

// 19,999 generated drops and the large one, all in the area the list starts with; the large
// one changed last, so it is the first tile.
void seedStore(const std::filesystem::path& dataDir,
               const std::shared_ptr<zorv::MemorySecretStore>& secrets) {
  zorv::KeyStorage keys(*secrets);
  auto store = zorv::blockOn(
      zorv::initStore<zorv::DropDoc>(dataDir, keys, zorv::getStoreName(zorv::DocType::drop)));
  std::mt19937 random(42);
  std::vector<std::pair<std::string, Json>> records;
  records.reserve(zorv::bench::kDrops);
  for (int i = 1; i < zorv::bench::kDrops; ++i) {
    Json drop = zorv::bench::dropJson(i, random);
    drop["area"] = zorv::bench::kAreas[0];
    drop["deletedAt"] = nullptr;
    const std::string id = drop["id"].get<std::string>();
    records.emplace_back(id, std::move(drop));
  }
  zorv::DropDoc large;
  large.id = kLargeId;
  large.title = "Large drop";
  large.area = zorv::bench::kAreas[0];
  large.createdAt = "2025-01-01 10:00:00.000Z";
  large.updatedAt = "2025-12-31 10:00:00.000Z";
  const Json body = largeBody();
  large.body.assign(body.begin(), body.end());
  records.emplace_back(large.id, large.toJson());
  store->database().putAll(store->name(), records);
}

template <typename T>
T* findWidget(Gtk::Widget& root) {
  if (auto* found = dynamic_cast<T*>(&root))
    return found;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (T* found = findWidget<T>(*child))
        return found;
    }
  }
  return nullptr;
}

// Turns the loop until `done` holds, then for the settling time; the stall includes both.
template <typename Done>
void runUntil(Done done) {
  while (!done())
    Gtk::Main::iteration(true);
  const gint64 end = g_get_monotonic_time() + kSettleMicros;
  while (g_get_monotonic_time() < end)
    Gtk::Main::iteration(true);
}

// Counts the frames a widget draws.
struct Frames {
  explicit Frames(Gtk::Widget& widget) {
    connection = widget.signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          ++count;
          return false;
        },
        false);
  }
  ~Frames() { connection.disconnect(); }
  int count = 0;
  sigc::connection connection;
};

// The launcher's hand-off without the desktop entry: the settings, the frame in its loading
// state, then the stores.
zorv::Task<void> startFrame(std::filesystem::path dir,
                            std::shared_ptr<zorv::MemorySecretStore> secrets, Gtk::Window& window,
                            zorv::PluginRegistry& plugins, std::unique_ptr<zorv::BaseApp>& app,
                            Frames& frames, bool& shown, bool& filled) {
  auto common =
      zorv::configureAppCommon(zorv::AppEnvironment{.dataDir = dir, .secretStore = secrets});
  co_await std::move(common);
  app = std::make_unique<zorv::BaseApp>(window, plugins);
  frames.count = 0;
  shown = true;
  auto stores = zorv::openStores();
  co_await std::move(stores);
  app->storesOpened();
  filled = true;
}

void largeDropSession(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zorv-large-drop-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto secrets = std::make_shared<zorv::MemorySecretStore>();
  seedStore(dir, secrets);

  for (auto _ : state) {
    zorv::services().reset();
    zorv::PluginRegistry plugins;
    Gtk::Window window;
    window.set_default_size(1200, 800);
    window.show();
    StallMeter stalls;
    std::unique_ptr<zorv::BaseApp> app;
    Frames windowFrames(window);

    // Start-up: the same steps as the launcher's hand-off, up to the first frame of the window
    // and then of the list.
    stalls.reset();
    auto start = Clock::now();
    bool shown = false;
    bool filled = false;
    zorv::spawn(startFrame(dir, secrets, window, plugins, app, windowFrames, shown, filled));
    double firstFrame = 0;
    double listFrame = 0;
    std::unique_ptr<Frames> listFrames;
    runUntil([&] {
      if (shown && windowFrames.count > 0 && firstFrame == 0)
        firstFrame = millisSince(start);
      if (filled && !listFrames) {
        if (auto* screen = findWidget<zorv::DropListScreen>(window))
          listFrames = std::make_unique<Frames>(*screen);
      }
      if (listFrames && listFrames->count > 0 && listFrame == 0)
        listFrame = millisSince(start);
      return firstFrame > 0 && listFrame > 0;
    });
    listFrames.reset();
    const double startStall = stalls.longestMillis();
    const double startBusy = stalls.longestBusyMillis();
    auto* list = findWidget<zorv::DropListScreen>(window);
    if (list == nullptr) {
      state.SkipWithError("the list screen is not shown");
      break;
    }

    // Opening the large drop, until its text is drawn.
    stalls.reset();
    start = Clock::now();
    zorv::Navigate().toDropEdit(kLargeId);
    double opened = 0;
    std::unique_ptr<Frames> textFrames;
    runUntil([&] {
      if (opened > 0)
        return true;
      if (!textFrames) {
        for (Gtk::Widget* page : app->shell().router().get_children()) {
          if (!page->get_visible())
            continue;
          auto* view = findWidget<Gtk::TextView>(*page);
          if (view != nullptr && view->get_buffer()->get_char_count() > 1000)
            textFrames = std::make_unique<Frames>(*view);
        }
      } else if (textFrames->count > 0) {
        opened = millisSince(start);
      }
      return opened > 0;
    });
    const double openStall = stalls.longestMillis();
    const double openBusy = stalls.longestBusyMillis();
    textFrames.reset();

    // Back to the list, until it is drawn again.
    stalls.reset();
    start = Clock::now();
    Frames backFrames(*list);
    zorv::Navigate().back();
    double back = 0;
    runUntil([&] {
      if (back == 0 && backFrames.count > 0)
        back = millisSince(start);
      return back > 0;
    });
    const double backStall = stalls.longestMillis();
    const double backBusy = stalls.longestBusyMillis();

    state.SetIterationTime((listFrame + opened + back) / 1000.0);
    state.counters["startMs"] = firstFrame;
    state.counters["listMs"] = listFrame;
    state.counters["startStallMs"] = startStall;
    state.counters["startBusyMs"] = startBusy;
    state.counters["openMs"] = opened;
    state.counters["openStallMs"] = openStall;
    state.counters["openBusyMs"] = openBusy;
    state.counters["backMs"] = back;
    state.counters["backStallMs"] = backStall;
    state.counters["backBusyMs"] = backBusy;
    app.reset();
    window.hide();
    while (Gtk::Main::events_pending())
      Gtk::Main::iteration(false);
  }
  zorv::services().reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(largeDropSession)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
