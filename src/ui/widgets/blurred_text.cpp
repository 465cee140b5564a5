/*
 * Draws text either as dimmed secondary text or, when blurred, as light grey glyphs over a
 * repeating pattern. The constructor settles wrapping, weight and colour once, with Pango
 * attributes and, for plain text, a CSS class; on_draw then lays the pattern under the glyphs at
 * each redraw. The pattern and the style provider are created on first use and shared by later
 * labels.
 */
#include "ui/widgets/blurred_text.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/cssprovider.h>

#include "app/assets_dir.h"
#include "runtime/logger.h"

namespace zorv {

namespace {

// 50 % grey at 40 % opacity, for both the text and the pattern beneath it.
constexpr double kBlurGrey = 0.5;
constexpr double kBlurAlpha = 0.4;
// Pango counts colour and opacity up to 65535: 0.5 gives 32768 and 0.4 gives 26214, so these two
// must change together with the fractions above.
constexpr guint16 kPangoGrey = 32768;
constexpr guint16 kPangoAlpha = 26214;

// Paints the image into a surface of its own size, which a Cairo pattern can repeat. A
// Glib::Error, such as a missing file, yields a null pattern.
Cairo::RefPtr<Cairo::SurfacePattern> loadBlurPattern() {
  const auto path = assetsDir() / "svg" / "bg_blur.svg";
  try {
    const auto pixbuf = Gdk::Pixbuf::create_from_file(path.string());
    const auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, pixbuf->get_width(),
                                                     pixbuf->get_height());
    const auto cr = Cairo::Context::create(surface);
    Gdk::Cairo::set_source_pixbuf(cr, pixbuf, 0, 0);
    cr->paint();
    auto pattern = Cairo::SurfacePattern::create(surface);
    pattern->set_extend(Cairo::EXTEND_REPEAT);
    return pattern;
  } catch (const Glib::Error& error) {
    logWarning("blurred text: the blur pattern does not load: " + std::string(error.what()));
    return {};
  }
}

// Loaded once; without it the blurred text lies on a plain ground.
const Cairo::RefPtr<Cairo::SurfacePattern>& blurPattern() {
  // A null result is kept too, so a failed load is neither repeated nor logged again at each
  // redraw.
  static const Cairo::RefPtr<Cairo::SurfacePattern> pattern = loadBlurPattern();
  return pattern;
}

const Glib::RefPtr<Gtk::CssProvider>& secondaryTextStyle() {
  static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto css = Gtk::CssProvider::create();
    css->load_from_data("label.doc-secondary-text { color: alpha(currentColor, 0.7); }");
    return css;
  }();
  return provider;
}

}  // namespace

BlurredText::BlurredText(const std::string& text, bool blur, int maxLines) : blur_(blur) {
  set_text(text);
  set_xalign(0);
  set_line_wrap(true);
  set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  set_ellipsize(Pango::ELLIPSIZE_END);
  // The line limit works only together with the wrapping and ellipsis set above.
  set_lines(maxLines);
  set_hexpand(true);
  Pango::AttrList attributes;
  if (blur_) {
    auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_LIGHT);
    auto color = Pango::Attribute::create_attr_foreground(kPangoGrey, kPangoGrey, kPangoGrey);
    auto alpha = Pango::Attribute::create_attr_foreground_alpha(kPangoAlpha);
    attributes.insert(weight);
    attributes.insert(color);
    attributes.insert(alpha);
  } else {
    auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_NORMAL);
    attributes.insert(weight);
    get_style_context()->add_class("doc-secondary-text");
    get_style_context()->add_provider(secondaryTextStyle(),
                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  set_attributes(attributes);
}

bool BlurredText::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (blur_ && blurPattern()) {
    cr->save();
    cr->set_source_rgba(kBlurGrey, kBlurGrey, kBlurGrey, kBlurAlpha);
    // Only the opacity of the pattern counts in a mask; the colour comes from the source set
    // before.
    cr->mask(blurPattern());
    cr->restore();
  }
  // The label draws last, so its glyphs lie on top of the pattern.
  return Gtk::Label::on_draw(cr);
}

}  // namespace zorv
