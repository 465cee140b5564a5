#include "ui/frame/base_app.h"

#include <glibmm/main.h>

#include "app/assets_dir.h"
#include "app/in_route.h"
#include "app/link_listener.h"
#include "app/translations.h"
#include "documents/locale_settings.h"
#include "runtime/service_registry.h"
#include "storage/local_database.h"
#include "storage/settings_box.h"
#include "sync/auth_link.h"
#include "ui/app/app_routes.h"

namespace zorv {

BaseApp::BaseApp(Gtk::Window& window, PluginRegistry& plugins)
    : window_(window),
      settings_(std::make_unique<AppSettingsCubit>(services().get<SettingsBox>(kAppBoxName))),
      shell_(Gtk::make_managed<AppShell>()),
      shown_(settings_->state()),
      plugins_(plugins) {
  context_ = std::make_unique<ScopedUiContext>(UiContext{
      .window = &window_, .appSettings = settings_.get(), .plugins = &plugins, .shell = shell_});
  applyLanguage(shown_.lang);
  theme_.apply(shown_.isDark);
  // The launcher shows the window only after this first frame is built.
  theme_.setWindowWidth(windowWidth(window_));
  shell_->get_style_context()->add_class("zorv-root");

  settingsChanges_ = settings_->listen([this](const AppSettings& next) {
    // Only language and dark mode rebuild the frame.
    if (next.lang == shown_.lang && next.isDark == shown_.isDark)
      return;
    const bool langChanged = next.lang != shown_.lang;
    shown_ = next;
    if (langChanged)
      applyLanguage(next.lang);
    theme_.apply(next.isDark);
    if (open_)
      shell_->router().rebuild();
  });
  resize_ = window_.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // Pages take their text and icon sizes when they are built: a width in another band builds
    // them again, once this layout pass is over.
    if (theme_.setWindowWidth(allocation.get_width()) && open_ && !rebuild_.connected())
      rebuild_ = Glib::signal_idle().connect([this] {
        shell_->router().rebuild();
        return false;
      });
  });
  keys_ =
      window_.signal_key_press_event().connect(sigc::mem_fun(*this, &BaseApp::onKeyPress), false);

  loading_.get_accessible()->set_name(tr("app.loading"));
  loading_.set_size_request(32, 32);
  loading_.set_halign(Gtk::ALIGN_CENTER);
  loading_.set_valign(Gtk::ALIGN_CENTER);
  loading_.start();
  shell_->router().add(loading_);
  window_.add(*shell_);
  shell_->show_all();
}

void BaseApp::storesOpened() {
  if (open_)
    return;
  open_ = true;
  registerAppRoutes(shell_->router());
  shell_->router().go("/");
  shell_->router().remove(loading_);
  // After the first page: a link that arrived during start-up may lead to another one.
  links_ = plugins_.listen(kIncomingLinksChannel, [this](const Json& link) {
    if (!link.is_string())
      return;
    uriLinkListener(link.get<std::string>());
    // An account is linked only from the account screen, after the user confirmed it there.
    if (const auto auth = parseAuthLink(link.get<std::string>()))
      shell_->router().go(auth->query.empty() ? routeAuth().path()
                                              : routeAuth().path({}, auth->query));
  });
}

BaseApp::~BaseApp() {
  resize_.disconnect();
  rebuild_.disconnect();
  keys_.disconnect();
}

void BaseApp::applyLanguage(const std::string& lang) {
  setDefaultLocale(lang);
  setCurrentTranslations(Translations::load(assetsDir() / "i18n", lang, lang));
}

bool BaseApp::onKeyPress(GdkEventKey* event) {
  return open_ && shell_->handleKey(event);
}

}  // namespace zorv
