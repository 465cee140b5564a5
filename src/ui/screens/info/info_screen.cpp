/*
 * Puts a fixed piece of HTML under an app bar with a back button; nothing in it changes after
 * construction.
 */
#include "ui/screens/info/info_screen.h"

#include <atkmm/object.h>

#include "app/translations.h"
#include "runtime/logger.h"
#include "ui/widgets/base_app_bar.h"
#include "ui/widgets/preview_html.h"

namespace zorv {

namespace {

constexpr const char* kAboutHtml = R"(<p>About info <a href="https://zorvapp.app">here</a></p>)";

}  // namespace

InfoScreen::InfoScreen() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  logDebug("---------- build InfoScreen ----------");
  auto* bar = Gtk::make_managed<BaseAppBar>(BaseAppBar::Options{
      .leading = BaseAppBar::backButton(), .title = "info.about.title", .isKey = true});
  pack_start(*bar, Gtk::PACK_SHRINK);

  auto* about = Gtk::make_managed<PreviewHtml>(kAboutHtml);
  about->set_hexpand(true);
  about->set_vexpand(true);
  // The name goes on the inner text view, which holds the text. The bar takes the key itself with
  // isKey, but here the translated text is needed.
  about->textView().get_accessible()->set_name(tr("info.about.title"));
  pack_start(*about, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace zorv
