#include <gdkmm/pixbuf.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_start.h"
#include "app/assets_dir.h"
#include "app/translations.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "runtime/service_registry.h"
#include "storage/memory_secret_store.h"
#include "storage/store.h"
#include "ui/app/app_routes.h"
#include "ui/frame/theme.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/doc_settings_modal.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {
namespace {

constexpr int kNarrowest = 360;

// The app's real route table over stores on real files, in the narrowest window the app
// supports.
class NarrowWindowTest : public GuiTest {
 protected:
  NarrowWindowTest() {
    std::filesystem::create_directory(dataDir_);
    blockOn(startApp(
        AppEnvironment{.dataDir = dataDir_, .secretStore = std::make_shared<MemorySecretStore>()}));
    registerAppRoutes(shell_->router());
    storeDocs();
  }
  ~NarrowWindowTest() override {
    window_.reset();
    pumpEvents();
    services().reset();
    setCurrentTranslations(Translations());
  }

  void storeDocs() {
    const std::string at = "2024-06-01 12:00:00.000Z";
    DropDoc rich;
    rich.id = "rich";
    rich.title = "A rather long title that would not fit a narrow window on one line";
    rich.body = {Json{{"insert", "Some text\n"}}};
    rich.createdAt = rich.updatedAt = at;
    blockOn(services().get<Store<DropDoc>>().put(rich.id, rich));
    DropDoc list = rich;
    list.id = "list";
    list.type = DropType::list;
    list.body = {Json{{"check", true}},
                 Json{{"id", "e1"}, {"title", "Apples and pears"}, {"check", false}}};
    blockOn(services().get<Store<DropDoc>>().put(list.id, list));
    FlowDoc flow;
    flow.id = "flow";
    flow.title = rich.title;
    // Fields with long labels in some language, a switch among them.
    flow.body = FlowBody{{"navigationInSpine", "true"},
                         {"navigationTitle", R"("Contents")"},
                         {"cssContent", R"("p { margin: 0; }")"}};
    flow.createdAt = flow.updatedAt = at;
    blockOn(services().get<Store<FlowDoc>>().put(flow.id, flow));
  }

  void show(const std::string& location) {
    shell_->router().go(location);
    for (int i = 0; i < 5; ++i) {
      scheduler_.runPending();
      pumpEvents();
    }
  }

  // Runs the loop until `done` holds, for a few seconds at most: a loaded machine lays out and
  // draws late, while a fault lasts.
  void settleUntil(const std::function<bool()>& done) {
    const gint64 end = g_get_monotonic_time() + 5'000'000;
    while (!done() && g_get_monotonic_time() < end) {
      scheduler_.runPending();
      pumpEvents();
    }
  }

  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
  std::filesystem::path dataDir_ = dir_.path() / "данные";
};

std::string describe(Gtk::Widget& widget) {
  const std::string name = widget.get_accessible()->get_name();
  return std::string(G_OBJECT_TYPE_NAME(widget.gobj())) + (name.empty() ? "" : " '" + name + "'");
}

int minimumWidth(Gtk::Widget& widget) {
  int minimum = 0;
  int natural = 0;
  widget.get_preferred_width(minimum, natural);
  return minimum;
}

// The innermost shown widgets that ask for more than `width`, with their children's widths:
// where a too wide window comes from.
void collectTooWide(Gtk::Widget& widget, int width, std::vector<std::string>& tooWide) {
  if (!widget.get_visible() || minimumWidth(widget) <= width)
    return;
  const std::size_t before = tooWide.size();
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children())
      collectTooWide(*child, width, tooWide);
  }
  if (tooWide.size() != before)
    return;
  // A box is too wide through its children together: their widths tell which to blame.
  std::string parts;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (child->get_visible())
        parts += " " + describe(*child) + ":" + std::to_string(minimumWidth(*child));
    }
  }
  tooWide.push_back(describe(widget) + " needs " + std::to_string(minimumWidth(widget)) + " for" +
                    parts);
}

// The shown widgets that reach past the window's left or right edge. A horizontally scrolled
// area may hold wider content, so its children are not looked at.
void collectCutOff(Gtk::Widget& widget, Gtk::Window& window, std::vector<std::string>& cutOff) {
  if (!widget.get_mapped())
    return;
  int left = 0;
  int top = 0;
  if (widget.translate_coordinates(window, 0, 0, left, top)) {
    const int right = left + widget.get_allocated_width();
    if (left < 0 || right > window.get_width())
      cutOff.push_back(describe(widget) + " spans " + std::to_string(left) + ".." +
                       std::to_string(right));
  }
  Gtk::PolicyType horizontal = Gtk::POLICY_NEVER;
  Gtk::PolicyType vertical = Gtk::POLICY_NEVER;
  if (auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(&widget))
    scrolled->get_policy(horizontal, vertical);
  if (horizontal != Gtk::POLICY_NEVER)
    return;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children())
      collectCutOff(*child, window, cutOff);
  }
}

struct Screen {
  const char* lang;
  const char* location;
  // An accessible name of a button pressed before the check (opens a part of the screen).
  const char* pressKey = nullptr;
};

class NarrowScreenTest : public NarrowWindowTest, public ::testing::WithParamInterface<Screen> {};

// Each screen is built in a wide window and then narrowed, in a window of its own: a window
// once held wider keeps that width.
TEST_P(NarrowScreenTest, FitsTheNarrowestWindowWithNothingCutOff) {
  const Screen& screen = GetParam();
  setCurrentTranslations(Translations::load(assetsDir() / "i18n", screen.lang, "en"));
  show(screen.location);
  if (screen.pressKey != nullptr) {
    const std::string name = tr(screen.pressKey);
    const auto button = [this, &name]() -> Gtk::Button* {
      for (Gtk::Button* candidate : findAll<Gtk::Button>(*window_)) {
        if (candidate->is_visible() && candidate->get_accessible()->get_name() == name)
          return candidate;
      }
      return nullptr;
    };
    ASSERT_NE(button(), nullptr) << name;
    button()->clicked();
    // The pressed button is built anew under another name.
    settleUntil([&] { return button() == nullptr; });
    ASSERT_EQ(button(), nullptr) << name;
  }
  resizeWindow(kNarrowest, 720);
  std::vector<std::string> cutOff;
  settleUntil([&] {
    cutOff.clear();
    collectCutOff(*window_, *window_, cutOff);
    return window_->get_width() == kNarrowest && cutOff.empty();
  });
  std::vector<std::string> tooWide;
  collectTooWide(*window_, kNarrowest, tooWide);
  EXPECT_EQ(window_->get_width(), kNarrowest) << ::testing::PrintToString(tooWide);
  EXPECT_EQ(cutOff, std::vector<std::string>{});
}

// The sheet's colour as drawn, in its top padding, against its style's background.
TEST_F(NarrowWindowTest, ASheetOverAnyPageIsDrawnAboveItsScrim) {
  Theme theme;
  theme.apply(false);
  for (const char* location : {"/", "/drops/rich", "/settings"}) {
    SCOPED_TRACE(location);
    show(location);
    auto* text = Gtk::make_managed<Gtk::Label>("text");
    openBottomSheet(text);
    pumpEvents();
    Gtk::Widget* sheet = text;
    while (sheet != nullptr && !sheet->get_style_context()->has_class("bottom-sheet"))
      sheet = sheet->get_parent();
    ASSERT_NE(sheet, nullptr);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(sheet->translate_coordinates(*window_, sheet->get_allocated_width() / 2, 4, x, y));
    GdkRGBA* colour = nullptr;
    auto style = sheet->get_style_context();
    gtk_style_context_get(style->gobj(), static_cast<GtkStateFlags>(style->get_state()),
                          "background-color", &colour, nullptr);
    const std::vector<int> expected = {static_cast<int>(std::lround(colour->red * 255)),
                                       static_cast<int>(std::lround(colour->green * 255)),
                                       static_cast<int>(std::lround(colour->blue * 255))};
    gdk_rgba_free(colour);
    std::vector<int> drawn;
    settleUntil([&] {
      const auto shot = Gdk::Pixbuf::create(window_->get_window(), x, y, 1, 1);
      const guint8* pixel = shot->get_pixels();
      drawn = {pixel[0], pixel[1], pixel[2]};
      return drawn == expected;
    });
    EXPECT_EQ(drawn, expected);
    closeBottomSheet();
    pumpEvents();
  }
}

// The drop's sheet wraps its texts: measured at its narrowest it is far taller than at the
// window's width, and it is as tall as the latter, with no empty band under its rows.
TEST_F(NarrowWindowTest, TheDropsSheetIsAsTallAsItsContentAtTheWindowsWidth) {
  show("/drops/rich");
  auto* content = DocSettingsModal::forDrop();
  openBottomSheet(content);
  int natural = 0;
  // The measure includes the content's margins, its allocation does not.
  const auto height = [content] {
    return content->get_allocated_height() + content->get_margin_top() +
           content->get_margin_bottom();
  };
  settleUntil([&] {
    int minimum = 0;
    content->get_preferred_height_for_width(content->get_allocated_width(), minimum, natural);
    return height() == natural;
  });
  EXPECT_EQ(height(), natural);
  closeBottomSheet();
  pumpEvents();
}

INSTANTIATE_TEST_SUITE_P(EditScreens, NarrowScreenTest,
                         ::testing::Values(Screen{"en", "/"}, Screen{"en", "/drops/rich"},
                                           Screen{"en", "/drops/list"},
                                           Screen{"en", "/flows/flow", "flow.body.addFields"},
                                           Screen{"en", "/settings"}, Screen{"ru", "/"},
                                           Screen{"ru", "/drops/rich"}, Screen{"ru", "/drops/list"},
                                           Screen{"ru", "/flows/flow"},
                                           Screen{"ru", "/flows/flow", "flow.body.addFields"},
                                           Screen{"ru", "/settings"}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           std::string name = std::string(info.param.lang) + info.param.location;
                           if (info.param.pressKey != nullptr)
                             name += "_opened";
                           for (char& c : name) {
                             if (c == '/')
                               c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace zorv::testing
