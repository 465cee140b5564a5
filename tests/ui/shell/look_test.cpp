// What every screen shares: the sheet's colours in both themes and the icons the app names.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/frame/theme.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/support/gui_fixture.h"

namespace zorv::testing {
namespace {

namespace fs = std::filesystem;

// Turns an sRGB channel from 0 to 1 into linear light, with a straight line near black and a power
// curve above it. A channel of 0.5 gives about 0.21, so averaging raw values would overrate dark
// colours.
double channel(double c) {
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance as WCAG defines it. The weights add up to 1, so black gives 0 and white 1;
// alpha is ignored, which is why contrast() blends first.
double luminance(const Gdk::RGBA& c) {
  return 0.2126 * channel(c.get_red()) + 0.7152 * channel(c.get_green()) +
         0.0722 * channel(c.get_blue());
}

// The contrast ratio of colour `front` drawn (with its alpha) over the opaque `back`.
double contrast(const Gdk::RGBA& front, const Gdk::RGBA& back) {
  Gdk::RGBA seen;
  const double a = front.get_alpha();
  // Blending comes first because a half-transparent text colour is seen mixed with what lies
  // behind it.
  seen.set_rgba(front.get_red() * a + back.get_red() * (1 - a),
                front.get_green() * a + back.get_green() * (1 - a),
                front.get_blue() * a + back.get_blue() * (1 - a));
  const double l1 = luminance(seen);
  const double l2 = luminance(back);
  // The lighter colour goes on top, so the order of the two does not matter. The result runs from
  // 1 for equal colours to 1.05 / 0.05 = 21 for black and white.
  return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

Gdk::RGBA background(Gtk::Widget& widget) {
  GdkRGBA* colour = nullptr;
  auto context = widget.get_style_context();
  // The C call allocates the colour and the caller must free it. The closing nullptr ends the
  // variable argument list.
  gtk_style_context_get(context->gobj(), static_cast<GtkStateFlags>(context->get_state()),
                        "background-color", &colour, nullptr);
  // `true` makes a copy, so the result outlives the free on the next line.
  Gdk::RGBA result(colour, true);
  gdk_rgba_free(colour);
  return result;
}

// The search starts at the widget itself and gives nullptr once it has passed the topmost parent.
Gtk::Widget* ancestorWithClass(Gtk::Widget& widget, const char* name) {
  for (Gtk::Widget* at = &widget; at; at = at->get_parent()) {
    if (at->get_style_context()->has_class(name))
      return at;
  }
  return nullptr;
}

using LookTest = GuiTest;

TEST_F(LookTest, SheetsAreOnTheWindowsBackgroundWithReadableText) {
  Theme theme;
  for (const bool dark : {false, true}) {
    theme.apply(dark);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* text = Gtk::make_managed<Gtk::Label>("text");
    auto* row = Gtk::make_managed<Gtk::Button>("row");
    // Without relief the button has no face of its own, so its text is read against the sheet's
    // background.
    row->set_relief(Gtk::RELIEF_NONE);
    content->pack_start(*text);
    content->pack_start(*row);
    openBottomSheet(content);
    pumpEvents();
    Gtk::Widget* sheet = ancestorWithClass(*text, "bottom-sheet");
    ASSERT_NE(sheet, nullptr);
    const Gdk::RGBA back = background(*sheet);
    // contrast() takes its second colour as opaque, so the ratios below depend on this.
    EXPECT_EQ(back.get_alpha(), 1.0) << dark;
    // A fresh widget of the root's class: the window itself fades between the themes.
    Gtk::Box window;
    window.get_style_context()->add_class("zorv-root");
    EXPECT_TRUE(back == background(window)) << "dark " << dark << ": " << back.to_string();
    // The button's text is drawn by its child label, which has its own style context, so the label
    // is checked and not the button.
    for (Gtk::Widget* shown : {static_cast<Gtk::Widget*>(text), row->get_child()}) {
      const Gdk::RGBA front = shown->get_style_context()->get_color(shown->get_state_flags());
      // 4.5 is the WCAG AA minimum for text of normal size.
      EXPECT_GE(contrast(front, back), 4.5) << "dark " << dark << ": " << front.to_string();
    }
    // The sheet has to go before the next round, which opens a new one under the other theme.
    closeBottomSheet();
    pumpEvents();
  }
}

// The window as drawn, in 8-bit RGB.
Cairo::RefPtr<Cairo::ImageSurface> drawWindow(Gtk::Window& window) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, window.get_allocated_width(),
                                             window.get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(GTK_WIDGET(window.gobj()), cr->cobj());
  // Pending drawing must reach the memory before pixel() reads the bytes directly.
  surface->flush();
  return surface;
}

Gdk::RGBA pixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  // Rows are stepped by the stride, which may be longer than the visible width. Each pixel takes 4
  // bytes, in the order blue, green, red, unused on a little-endian machine.
  const unsigned char* at = surface->get_data() + y * surface->get_stride() + x * 4;
  Gdk::RGBA colour;
  colour.set_rgba(at[2] / 255.0, at[1] / 255.0, at[0] / 255.0);
  return colour;
}

// The sum of the channel differences, from 0 for equal colours to 3 between black and white.
double distance(const Gdk::RGBA& a, const Gdk::RGBA& b) {
  return std::fabs(a.get_red() - b.get_red()) + std::fabs(a.get_green() - b.get_green()) +
         std::fabs(a.get_blue() - b.get_blue());
}

TEST_F(LookTest, SheetsHaveRoundedTopCorners) {
  Theme theme;
  // The page behind the sheet has the app's colours, without the fade between the themes.
  window_->get_style_context()->add_class("zorv-root");
  auto steady = Gtk::CssProvider::create();
  steady->load_from_data(".zorv-root { transition: none; }");
  // USER is the highest of GTK's standard priorities, so this rule wins over the theme's
  // transition.
  window_->get_style_context()->add_provider(steady, GTK_STYLE_PROVIDER_PRIORITY_USER);
  for (const bool dark : {false, true}) {
    theme.apply(dark);
    // A list paints a background of its own right up to the sheet's sides.
    auto* content = Gtk::make_managed<Gtk::ListBox>();
    for (const char* text : {"one", "two"})
      content->append(*Gtk::make_managed<Gtk::Label>(text));
    openBottomSheet(content);
    pumpEvents();
    Gtk::Widget* sheet = ancestorWithClass(*content, "bottom-sheet");
    ASSERT_NE(sheet, nullptr);
    int left = 0;
    int top = 0;
    // The picture covers the whole window, so the sheet's own origin is first turned into window
    // coordinates.
    sheet->translate_coordinates(*window_, 0, 0, left, top);
    // The last column that still belongs to the sheet: with left 100 and width 400 it is 499.
    const int right = left + sheet->get_allocated_width() - 1;
    const auto surface = drawWindow(*window_);
    // Both samples are taken at the middle, away from the curves: one just inside the sheet, one
    // 30 pixels above its edge.
    const Gdk::RGBA inside = pixel(surface, (left + right) / 2, top + 4);
    const Gdk::RGBA page = pixel(surface, (left + right) / 2, top - 30);
    // If sheet and page looked alike, the corner comparison below would prove nothing.
    ASSERT_GT(distance(inside, page), 0.05) << "dark " << dark;
    for (const int x : {left + 2, right - 2}) {
      // Outside the curve the dimmed page shows (darkened a little by the sheet's shadow).
      const Gdk::RGBA corner = pixel(surface, x, top + 2);
      // The corner need not equal the page colour, only be nearer to it than to the sheet. A
      // square corner would show the sheet's colour and fail.
      EXPECT_LT(distance(corner, page), distance(corner, inside))
          << "dark " << dark << " x " << x << ": " << corner.to_string() << " page "
          << page.to_string() << " sheet " << inside.to_string();
    }
    closeBottomSheet();
    pumpEvents();
  }
}

// Every "...-symbolic" name in the UI's sources, with the file it is in.
std::vector<std::pair<std::string, std::string>> symbolicIconNames() {
  // Only complete quoted literals match, and the group leaves the quotes out. A name put together
  // at run time is not found.
  const std::regex name("\"([a-z0-9-]+-symbolic)\"");
  std::vector<std::pair<std::string, std::string>> found;
  for (const char* dir : {"src/ui", "src/launcher"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZORV_SOURCE_DIR) / dir)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h")
        continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      // The string needs a name of its own because the regex iterators point into it throughout
      // the loop.
      const std::string source = text.str();
      // A name used in several places is listed each time, so a failure can tell every file
      // concerned.
      for (std::sregex_iterator it(source.begin(), source.end(), name), end; it != end; ++it)
        found.emplace_back((*it)[1].str(), entry.path().filename().string());
    }
  }
  return found;
}

// Where the app's own icons are, in an icon-theme folder layout.
fs::path ownIcon(const std::string& name) {
  return fs::path(ZORV_SOURCE_DIR) / "assets/icons/hicolor/scalable/actions" / (name + ".svg");
}

TEST_F(LookTest, EveryIconTheAppNamesIsInAdwaitaOrOurOwnFolder) {
  // Start-up adds our folder to the default theme's search path.
  Theme theme;
  auto adwaita = Gtk::IconTheme::create();
  // Pinned to Adwaita, so the answer does not depend on the icon theme set on the machine.
  adwaita->set_custom_theme("Adwaita");
  auto shown = Gtk::IconTheme::get_default();
  std::set<std::string> seen;
  std::set<std::string> own;
  for (const auto& [icon, file] : symbolicIconNames()) {
    seen.insert(icon);
    // An icon with a file of our own need not be in Adwaita, but every name must resolve through
    // the default theme that the app shows.
    if (fs::exists(ownIcon(icon)))
      own.insert(icon);
    else
      EXPECT_TRUE(adwaita->has_icon(icon)) << icon << " in " << file;
    EXPECT_TRUE(shown->has_icon(icon)) << icon << " in " << file;
  }
  // The scan found the sources.
  EXPECT_TRUE(seen.count("format-text-bold-symbolic"));
  // The exact set is expected, so naming another icon of our own in the sources means adding it
  // here as well.
  EXPECT_EQ(own, (std::set<std::string>{"zorv-format-code-symbolic", "zorv-format-heading-symbolic",
                                        "zorv-format-quote-symbolic"}));
}

TEST_F(LookTest, OurIconsTakeTheTextColourInTheDarkTheme) {
  Theme theme;
  theme.apply(true);
  // A fresh widget of the root's class: the window itself fades between the themes.
  Gtk::Label text("text");
  text.get_style_context()->add_class("zorv-root");
  const Gdk::RGBA colour = text.get_style_context()->get_color(text.get_state_flags());
  // The pixel check below looks for light pixels, which tells something only if the text colour is
  // light itself.
  ASSERT_GT(luminance(colour), 0.5);
  for (const char* name : {"zorv-format-quote-symbolic", "zorv-format-code-symbolic",
                           "zorv-format-heading-symbolic"}) {
    Gtk::IconInfo info = Gtk::IconTheme::get_default()->lookup_icon(name, 32);
    ASSERT_TRUE(info) << name;
    // An icon of the same name from another theme would pass the colour check, so the file is
    // compared too.
    EXPECT_EQ(fs::path(info.get_filename()), ownIcon(name));
    bool wasSymbolic = false;
    // GTK recolours the symbolic icon with the text colour of this style context and reports
    // whether it did.
    const auto pixels = info.load_symbolic(text.get_style_context(), wasSymbolic);
    EXPECT_TRUE(wasSymbolic) << name;
    // Every visible pixel is drawn in the text's colour, none in the file's dark grey.
    int drawn = 0;
    const guint8* data = pixels->get_pixels();
    for (int y = 0; y < pixels->get_height(); ++y) {
      for (int x = 0; x < pixels->get_width(); ++x) {
        const guint8* at = data + y * pixels->get_rowstride() + x * pixels->get_n_channels();
        // Pixels less than half opaque are skipped: they are the empty ground and the faint edges
        // of the strokes.
        if (at[3] < 128)
          continue;
        ++drawn;
        Gdk::RGBA seen;
        seen.set_rgba(at[0] / 255.0, at[1] / 255.0, at[2] / 255.0);
        EXPECT_GT(luminance(seen), 0.5) << name << " at " << x << "," << y;
      }
    }
    // Guards against an icon that draws nothing, which would pass the loop untested. A 32 by 32
    // picture has 1024 pixels, so 100 is about a tenth.
    EXPECT_GT(drawn, 100) << name;
  }
}

}  // namespace
}  // namespace zorv::testing
