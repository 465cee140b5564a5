#include "launcher/my_application.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>

#include "app/app_config.h"
#include "launcher/link_plugin.h"
#include "launcher/secret_store_plugin.h"
#include "launcher/title_bar.h"
#include "launcher/url_opener_plugin.h"
#include "runtime/logger.h"
#include "ui/app/zorvapp_main.h"

namespace zorv {
namespace {

constexpr const char* kTitle = "zorvapp";
constexpr const char* kQuitAction = "quit";
constexpr int kDefaultWidth = 1200;
constexpr int kDefaultHeight = 720;
constexpr int kMinimumWidth = 360;
constexpr int kMinimumHeight = 720;

}  // namespace

Glib::RefPtr<MyApplication> MyApplication::create() {
  // gtkmm 3 objects count their references: the pointer takes over the one the constructor made.
  return Glib::RefPtr<MyApplication>(new MyApplication());
}

MyApplication::MyApplication()
    : Gtk::Application(applicationId(),
                       Gio::APPLICATION_HANDLES_OPEN | Gio::APPLICATION_HANDLES_COMMAND_LINE) {
  // Runs before GTK's own shutdown handler.
  signal_shutdown().connect(sigc::mem_fun(*this, &MyApplication::onShutdown));
}

bool MyApplication::local_command_line_vfunc(char**& arguments, int& exitStatus) {
  for (char** argument = arguments + 1; *argument != nullptr; ++argument)
    arguments_.emplace_back(*argument);
  try {
    register_application();
  } catch (const Glib::Error& e) {
    g_warning("Failed to register: %s", e.what().c_str());
    exitStatus = 1;
    return true;
  }
  exitStatus = 0;
  if (is_remote()) {
    // Another instance owns the window: the links go to it through "open" only, so each
    // arrives there once; without links it just comes to the front.
    type_vec_files files;
    for (const std::string& link : appLinks(arguments_))
      files.push_back(Gio::File::create_for_uri(link));
    if (files.empty())
      activate();
    else
      open(files);
    return true;
  }
  activate();
  return true;
}

void MyApplication::on_startup() {
  Gtk::Application::on_startup();
  add_action(kQuitAction, sigc::mem_fun(*this, &MyApplication::quit));
  // Application actions live under the "app." prefix.
  set_accel_for_action(std::string("app.") + kQuitAction, "<Primary>q");
  watchQuitSignals();
}

void MyApplication::on_activate() {
  if (window_) {
    // Before its first frame the window stays hidden; the library shows it then.
    if (window_->get_visible())
      window_->present();
    return;
  }
  createWindow();
}

void MyApplication::on_open(const type_vec_files& files, const Glib::ustring&) {
  activate();
  std::vector<std::string> links;
  for (const Glib::RefPtr<Gio::File>& file : files) {
    const std::string uri = file->get_uri();
    if (isAppLink(uri))
      links.push_back(uri);
  }
  sendIncomingLinks(*plugins_, links);
}

void MyApplication::watchQuitSignals() {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    signalSources_.push_back(g_unix_signal_add(signal, &MyApplication::onQuitSignal, this));
}

gboolean MyApplication::onQuitSignal(gpointer application) {
  // Dispatched on the main loop, so the quit runs exactly as from the keyboard.
  static_cast<MyApplication*>(application)->activate_action(kQuitAction);
  return G_SOURCE_CONTINUE;
}

void MyApplication::onShutdown() {
  for (const guint source : signalSources_)
    g_source_remove(source);
  signalSources_.clear();
  // The window holds a reference to the application: destroying it here lets both go.
  window_.reset();
}

void MyApplication::createWindow() {
  window_ = std::make_unique<Gtk::ApplicationWindow>();
  add_window(*window_);
  setUpTitleBar(*window_, kTitle);
  window_->set_default_size(kDefaultWidth, kDefaultHeight);
  window_->set_size_request(kMinimumWidth, kMinimumHeight);

  plugins_ = std::make_unique<PluginRegistry>();
  // Incoming links need no registration: the channel keeps them until the library listens.
  sendIncomingLinks(*plugins_, appLinks(arguments_));
  registerSecretStorePlugin(*plugins_);
  registerUrlOpenerPlugin(*plugins_);

  Gtk::ApplicationWindow* window = window_.get();
  zorvappMain({.window = window,
               .arguments = arguments_,
               .plugins = plugins_.get(),
               .onFirstFrame = [this, window] {
                 reportFirstDraw();
                 window->present();
               }});
}

void MyApplication::reportFirstDraw() {
  firstDraw_ = window_->signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>&) {
        logInfo("zorvapp: first frame drawn");
        firstDraw_.disconnect();
        return false;
      },
      true);
}

}  // namespace zorv
