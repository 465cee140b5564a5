#include "ui/frame/base_app.h"

#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/spinner.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_start.h"
#include "app/plugin_channels.h"
#include "app/translations.h"
#include "notes/drop_list_cubit.h"
#include "runtime/logger.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "sync/auth_list_cubit.h"
#include "ui/app/zorvapp_main.h"
#include "ui/frame/startup_error_page.h"
#include "ui/navigate/navigate.h"
#include "ui/navigate/router.h"
#include "ui/screens/drop/drop_list_screen.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/pointer_press.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {
namespace {

// Collects the log lines of the test.
class LogLines {
 public:
  LogLines() {
    previous_ = setLogSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
  }
  ~LogLines() { setLogSink(previous_); }
  int count(std::string_view text) const {
    int n = 0;
    for (const auto& line : lines_)
      n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
};

class BaseAppTest : public ::testing::Test {
 protected:
  BaseAppTest() {
    services().reset();
    blockOn(startApp(AppEnvironment{.dataDir = dir_.path(),
                                    .secretStore = std::make_shared<MemorySecretStore>()}));
    window_.set_default_size(1200, 720);
  }
  ~BaseAppTest() override {
    // The pages use the frame's context until they are gone; the frame itself never ends in the
    // application.
    if (Gtk::Widget* content = window_.get_child())
      gtk_widget_destroy(GTK_WIDGET(content->gobj()));
    pumpEvents();
    app_.reset();
    services().reset();
    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = false;
  }

  // The frame as start-up leaves it once the stores are open.
  void openFrame() {
    app_ = std::make_unique<BaseApp>(window_, plugins_);
    app_->storesOpened();
  }

  TempDir dir_;
  Gtk::Window window_;
  PluginRegistry plugins_;
  std::unique_ptr<BaseApp> app_;
};

TEST_F(BaseAppTest, RebuildsOnlyForLanguageAndDarkMode) {
  LogLines log;
  openFrame();
  window_.show_all();
  pumpEvents();
  EXPECT_EQ(log.count(">>> router:area-main"), 1);
  EXPECT_EQ(tr("app.ux.back"), "Back");

  app_->settings().toggleHideTags();
  app_->settings().toggleFontScale();
  pumpEvents();
  EXPECT_EQ(log.count(">>> router:area-main"), 1);

  app_->settings().toggleTheme();
  pumpEvents();
  EXPECT_EQ(log.count(">>> router:area-main"), 2);
  EXPECT_TRUE(
      Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value());

  app_->settings().setLang("ru");
  pumpEvents();
  EXPECT_EQ(log.count(">>> router:area-main"), 3);
  EXPECT_EQ(tr("app.ux.back"), "Назад");
}

// The allocated width and height of the shown button with the accessible name.
std::pair<int, int> buttonSize(Gtk::Widget& root, const std::string& name) {
  for (Gtk::Button* button : findAll<Gtk::Button>(root)) {
    if (button->is_visible() && button->get_accessible()->get_name() == name)
      return {button->get_allocated_width(), button->get_allocated_height()};
  }
  ADD_FAILURE() << "no button " << name;
  return {0, 0};
}

TEST_F(BaseAppTest, TheFirstPageIsLaidOutForTheWindowWidthAndFollowsItsResizes) {
  const auto sizes = [this] {
    return std::vector{buttonSize(window_, tr("app.drawer.open")),
                       buttonSize(window_, tr("drop.add.label"))};
  };
  const auto resize = [this](int width) {
    window_.resize(width, 720);
    // Xvfb has no window manager: the size takes effect once the server has answered.
    for (int i = 0; i < 50 && window_.get_width() != width; ++i)
      pumpEvents();
    pumpEvents();
  };
  // As the launcher does it: the frame is built while the window is still hidden.
  openFrame();
  window_.show_all();
  pumpEvents();
  const auto first = sizes();

  app_->shell().router().go("/settings");
  pumpEvents();
  app_->shell().router().go("/");
  pumpEvents();
  EXPECT_EQ(sizes(), first);

  resize(420);
  const auto narrow = sizes();
  EXPECT_LT(narrow[0].first, first[0].first);
  EXPECT_LT(narrow[1].first, first[1].first);
  resize(1200);
  EXPECT_EQ(sizes(), first);
}

TEST_F(BaseAppTest, TheListIsBuiltOnceThroughOpeningADropAndGoingBack) {
  LogLines log;
  openFrame();
  window_.show_all();
  pumpEvents();
  Navigate().toDropNew(DropType::text);
  pumpEvents();
  EXPECT_EQ(log.count("build DropEditScreen"), 1);
  Navigate().back();
  pumpEvents();
  EXPECT_EQ(app_->shell().router().location(), "/");
  EXPECT_EQ(log.count("build DropListScreen"), 1);
}

TEST_F(BaseAppTest, EveryIncomingLinkReachesTheHandlerOnce) {
  // The account screen asks the providers about the tokens: a closed loopback port answers.
  const ScopedEnv yandexLogin("ZORVAPP_YANDEX_LOGIN_URL", "http://127.0.0.1:9");
  const ScopedEnv googleApi("ZORVAPP_GOOGLE_API_URL", "http://127.0.0.1:9");
  LogLines log;
  // A link that arrived during start-up waits for the frame.
  plugins_.sendEvent(kIncomingLinksChannel, "app.zorvapp.Zorvapp://auth?type=yandex&token=t0k");
  app_ = std::make_unique<BaseApp>(window_, plugins_);
  plugins_.sendEvent(kIncomingLinksChannel, "app.zorvapp.Zorvapp://auth?type=google&token=t1k");
  // Links wait while the stores are still opening.
  EXPECT_EQ(log.count("uriLinkListener: link with parameters type, token"), 0);
  app_->storesOpened();
  // They lead to the account screen, not to the first page that start-up shows.
  EXPECT_EQ(app_->shell().router().location().rfind("/auth?type=google", 0), 0u);
  plugins_.sendEvent(kIncomingLinksChannel, "app.zorvapp.Zorvapp://auth?type=yandex&token=t2k");
  EXPECT_EQ(log.count("uriLinkListener: link with parameters type, token"), 3);
  // Token values never reach the log.
  EXPECT_EQ(log.count("t0k"), 0);
  EXPECT_EQ(log.count("t1k"), 0);
  EXPECT_EQ(log.count("t2k"), 0);
  // The account screen opens; nothing is linked without the user's consent.
  EXPECT_EQ(app_->shell().router().location().rfind("/auth?", 0), 0u);
  pumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(services().get<AuthListCubit>().state().list.empty());
}

TEST(StartupFailureTest, ShowsTheErrorPageAndTheWindow) {
  services().reset();
  TempDir dir;
  setenv("ZORVAPP_DATA_DIR", dir.path().c_str(), 1);
  Gtk::Window window;
  PluginRegistry plugins;  // no secret-store plugin: the keys box cannot be opened
  bool shown = false;
  zorvappMain({.window = &window, .arguments = {}, .plugins = &plugins, .onFirstFrame = [&] {
                 shown = true;
               }});
  for (int i = 0; i < 200 && !shown; ++i)
    pumpEvents();
  ASSERT_TRUE(shown);
  auto* page = dynamic_cast<StartupErrorPage*>(window.get_child());
  ASSERT_NE(page, nullptr);
  bool mentionsStore = false;
  for (Gtk::Widget* child : page->get_children()) {
    if (auto* label = dynamic_cast<Gtk::Label*>(child))
      mentionsStore |= label->get_text().find("secret store") != Glib::ustring::npos;
  }
  EXPECT_TRUE(mentionsStore);
  unsetenv("ZORVAPP_DATA_DIR");
  services().reset();
}

// A secret-store plugin over memory, as the launcher's over the keyring.
void plugMemorySecrets(PluginRegistry& plugins) {
  auto secrets = std::make_shared<MemorySecretStore>();
  plugins.setMethodHandler(kSecretStoreChannel,
                           [secrets](std::string method, Json args) -> Task<Json> {
                             const std::string key = args.at("key").get<std::string>();
                             if (method == "read") {
                               auto read = secrets->read(key);
                               const auto value = co_await std::move(read);
                               co_return value ? Json(*value) : Json(nullptr);
                             }
                             auto write = secrets->write(key, args.at("value").get<std::string>());
                             co_await std::move(write);
                             co_return nullptr;
                           });
}

// The window shows the frame's loading page while the stores open off the loop, then the list,
// or, for a store that does not open, the error page naming it.
TEST(StartupTest, ShowsTheWindowWhileTheStoresOpen) {
  for (const bool damagedStore : {false, true}) {
    SCOPED_TRACE(damagedStore ? "damaged store" : "sound store");
    services().reset();
    TempDir dir;
    setenv("ZORVAPP_DATA_DIR", dir.path().c_str(), 1);
    if (damagedStore) {
      std::filesystem::create_directories(databaseFolder(dir.path()));
      std::ofstream(databaseFolder(dir.path()) / databaseFileName("drops")) << "not ours\n";
    }
    Gtk::Window window;
    PluginRegistry plugins;
    plugMemorySecrets(plugins);
    bool loadingShown = false;
    int shown = 0;
    zorvappMain({.window = &window, .arguments = {}, .plugins = &plugins, .onFirstFrame = [&] {
                   ++shown;
                   const auto routers = findAll<Router>(window);
                   loadingShown = routers.size() == 1 &&
                                  dynamic_cast<Gtk::Spinner*>(
                                      routers.front()->get_visible_child()) != nullptr &&
                                  !services().isRegistered<DropListCubit>();
                 }});
    const auto settled = [&] {
      return dynamic_cast<StartupErrorPage*>(window.get_child()) != nullptr ||
             !findAll<DropListScreen>(window).empty();
    };
    for (int i = 0; i < 2000 && !settled(); ++i)
      pumpEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(loadingShown);
    auto* page = dynamic_cast<StartupErrorPage*>(window.get_child());
    EXPECT_EQ(page != nullptr, damagedStore);
    if (page != nullptr) {
      bool namesFile = false;
      for (auto* label : findAll<Gtk::Label>(*page))
        namesFile |= label->get_text().find(databaseFileName("drops")) != Glib::ustring::npos;
      EXPECT_TRUE(namesFile) << ::testing::PrintToString(labelTexts(*page));
    } else {
      // The loading page has left the page stack.
      const auto routers = findAll<Router>(window);
      ASSERT_EQ(routers.size(), 1u);
      for (Gtk::Widget* page : routers.front()->get_children())
        EXPECT_EQ(dynamic_cast<Gtk::Spinner*>(page), nullptr);
    }
    if (Gtk::Widget* content = window.get_child())
      gtk_widget_destroy(GTK_WIDGET(content->gobj()));
    pumpEvents();
    unsetenv("ZORVAPP_DATA_DIR");
    services().reset();
  }
}

}  // namespace
}  // namespace zorv::testing
