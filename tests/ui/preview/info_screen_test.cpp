/*
 * Builds the info screen in a real window and checks its about text, its link and its app bar
 * title. The translations and the log sink are shared beyond a single test, so the fixture swaps
 * them in and resets them on the way out. A test sets the language before it calls build(), so
 * that the new screen takes its texts from it.
 */
#include "ui/screens/info/info_screen.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/assets_dir.h"
#include "app/translations.h"
#include "runtime/logger.h"
#include "ui/preview/preview_support.h"
#include "ui/support/gui_fixture.h"
#include "ui/widgets/base_app_bar.h"
#include "ui/widgets/preview_html.h"

namespace zorv::testing {
namespace {

class InfoScreenTest : public GuiTest {
 protected:
  InfoScreenTest() {
    // The sink captures this fixture, so the destructor has to put the old sink back before log_
    // goes away.
    previousLog_ = setLogSink([this](LogLevel, std::string_view line) { log_.emplace_back(line); });
  }
  ~InfoScreenTest() override {
    setLogSink(previousLog_);
    setCurrentTranslations(Translations());
  }

  void useLanguage(const std::string& code) {
    setCurrentTranslations(Translations::load(assetsDir() / "i18n", code, "en"));
  }

  // The screen shown in the test window.
  InfoScreen& build() {
    // The window holds a single child, so an earlier screen must leave first. That screen is
    // managed and dies with its removal, and references from the previous build() die with it.
    window_.remove();
    screen_ = Gtk::make_managed<InfoScreen>();
    window_.set_default_size(640, 480);
    window_.add(*screen_);
    window_.show_all();
    pumpEvents();
    return *screen_;
  }

  Gtk::Window window_;
  InfoScreen* screen_ = nullptr;
  std::vector<std::string> log_;
  LogSink previousLog_;
};

TEST_F(InfoScreenTest, ShowsTheAboutTextWithTheLinkToTheWebSite) {
  useLanguage("en");
  InfoScreen& screen = build();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "---------- build InfoScreen ----------"), 1);

  const auto previews = widgetsOf<PreviewHtml>(screen);
  ASSERT_EQ(previews.size(), 1u);
  PreviewHtml& about = *previews.front();
  EXPECT_EQ(shownText(about), "About info here");
  const TextRange here = findText(about, "here");
  EXPECT_EQ(about.linkAt(here.start), "https://zorvapp.app");
  EXPECT_EQ(about.linkAt(findText(about, "About info").start), "");
  EXPECT_TRUE(about.get_vexpand());
  EXPECT_EQ(about.textView().get_accessible()->get_name(), tr("info.about.title"));
}

TEST_F(InfoScreenTest, TheAppBarTitleIsTheTranslation) {
  for (const auto& [code, title] : {std::pair<std::string, std::string>{"en", "About"},
                                    std::pair<std::string, std::string>{"ru", "О программе"}}) {
    useLanguage(code);
    EXPECT_EQ(tr("info.about.title"), title);
    InfoScreen& screen = build();
    const auto bars = widgetsOf<BaseAppBar>(screen);
    ASSERT_EQ(bars.size(), 1u);
    const std::vector<std::string> texts = labelTexts(*bars.front());
    EXPECT_NE(std::find(texts.begin(), texts.end(), title), texts.end()) << code;
    // The bare key on the bar would mean that the title was shown untranslated.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "info.about.title"), texts.end()) << code;
  }
}

}  // namespace
}  // namespace zorv::testing
