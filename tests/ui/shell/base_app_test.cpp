#include "ui/frame/base_app.h"

#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_start.h"
#include "app/plugin_channels.h"
#include "app/translations.h"
#include "runtime/logger.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/memory_secret_store.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "sync/auth_list_cubit.h"
#include "ui/app/zorvapp_main.h"
#include "ui/frame/startup_error_page.h"
#include "ui/navigate/navigate.h"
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

  TempDir dir_;
  Gtk::Window window_;
  PluginRegistry plugins_;
  std::unique_ptr<BaseApp> app_;
};

TEST_F(BaseAppTest, RebuildsOnlyForLanguageAndDarkMode) {
  LogLines log;
  app_ = std::make_unique<BaseApp>(window_, plugins_);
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
  app_ = std::make_unique<BaseApp>(window_, plugins_);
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
  app_ = std::make_unique<BaseApp>(window_, plugins_);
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
  // It leads to the account screen, not to the first page that start-up shows.
  EXPECT_EQ(app_->shell().router().location().rfind("/auth?type=yandex", 0), 0u);
  plugins_.sendEvent(kIncomingLinksChannel, "app.zorvapp.Zorvapp://auth?type=google&token=t1k");
  EXPECT_EQ(log.count("uriLinkListener: link with parameters type, token"), 2);
  // Token values never reach the log.
  EXPECT_EQ(log.count("t0k"), 0);
  EXPECT_EQ(log.count("t1k"), 0);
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

}  // namespace
}  // namespace zorv::testing
