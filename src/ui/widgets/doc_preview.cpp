/*
 * Builds a column of optional lines from the parameters and leaves out those without content. The
 * constructor does all the building; afterwards only the visibility of the tags and label lines
 * changes, through a settings listener that calls showLines. The static describe turns the same
 * parameters into one string without needing a widget.
 */
#include "ui/widgets/doc_preview.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <cmath>

#include "app/app_settings.h"
#include "documents/date_helpers.h"
#include "ui/frame/ui_context.h"
#include "ui/widgets/blurred_text.h"

namespace zorv {

namespace {

constexpr const char* kDatePattern = "yyyy LLL d";
constexpr double kSmallRatio = 0.9;
constexpr double kSmallerRatio = 0.85;
constexpr int kTextGap = 3;

// An absent value and an empty string both count as no text.
bool hasText(const std::optional<std::string>& text) {
  return text && !text->empty();
}

Pango::AttrList textAttributes(double ratio, bool emphasised) {
  Pango::AttrList attributes;
  // Absolute sizes are in units of 1/PANGO_SCALE, that is 1/1024. Rounding after the scaling keeps
  // fractions: 12.6 becomes 12902, not 13 * 1024.
  auto size = Pango::Attribute::create_attr_size_absolute(
      static_cast<int>(std::lround(useCommonTextSizes().byRatio(ratio) * PANGO_SCALE)));
  attributes.insert(size);
  if (emphasised) {
    auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_MEDIUM);
    attributes.insert(weight);
  }
  return attributes;
}

// An icon and one line of plain text in the given size.
Gtk::Box* iconLine(const char* icon, const std::string& text, double ratio,
                   bool emphasised = false) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_MENU);
  image->set_pixel_size(static_cast<int>(std::lround(useCommonTextSizes().byRatio(ratio))));
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(text);
  label->set_xalign(0);
  label->set_single_line_mode(true);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  Pango::AttrList attributes = textAttributes(ratio, emphasised);
  label->set_attributes(attributes);
  line->pack_start(*image, Gtk::PACK_SHRINK);
  line->pack_start(*label, Gtk::PACK_SHRINK);
  return line;
}

// Joins the tags with single spaces, each after a '#': a set of "home" and "shop" gives two words
// such as "#home #shop". An empty set gives an empty string, which describe relies on.
std::string tagsText(const TextSet& tags) {
  std::string text;
  for (const std::string& tag : tags) {
    if (!text.empty())
      text += ' ';
    text += '#';
    text += tag;
  }
  return text;
}

}  // namespace

DocPreview::DocPreview(Params params)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      empty_(params.text.empty() && params.tags.empty() && !hasText(params.label) &&
             !hasText(params.occurredOn) && !hasText(params.area)) {
  // Visibility of the parts is decided here, not by the page's show_all.
  set_no_show_all(true);
  // An empty preview stays hidden, without children or a settings listener.
  if (empty_) {
    hide();
    return;
  }
  if (!params.text.empty()) {
    auto* text = Gtk::make_managed<BlurredText>(params.text, params.blur, params.maxLines);
    text->set_margin_bottom(kTextGap);
    pack_start(*text, Gtk::PACK_SHRINK);
  }
  if (!params.tags.empty()) {
    tagsLine_ = iconLine("user-bookmarks-symbolic", tagsText(params.tags), kSmallRatio);
    pack_start(*tagsLine_, Gtk::PACK_SHRINK);
  }
  if (hasText(params.label)) {
    labelLine_ = iconLine("emblem-documents-symbolic", *params.label, kSmallerRatio);
    pack_start(*labelLine_, Gtk::PACK_SHRINK);
  }
  if (hasText(params.occurredOn) || hasText(params.area)) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    if (hasText(params.occurredOn)) {
      // A date the formatter gives no result for is shown as it was passed in.
      const std::string date =
          dateStringFormat(*params.occurredOn, kDatePattern).value_or(*params.occurredOn);
      row->pack_start(*iconLine("x-office-calendar-symbolic", date, kSmallRatio), Gtk::PACK_SHRINK);
    }
    if (hasText(params.area))
      row->pack_end(*iconLine("video-display-symbolic", *params.area, kSmallRatio, true),
                    Gtk::PACK_SHRINK);
    pack_start(*row, Gtk::PACK_SHRINK);
  }
  // The box refuses show_all because of set_no_show_all, so its children are shown one by one.
  // This must come before showLines, or it would bring hidden lines back.
  for (Gtk::Widget* child : get_children())
    child->show_all();
  AppSettingsCubit& settings = appSettingsCubit();
  // Applies the current settings at once; the listener below handles later changes.
  showLines(settings.state().hideTags, settings.state().hideLabels);
  settings_ = settings.listen(
      [this](const AppSettings& next) { showLines(next.hideTags, next.hideLabels); });
  show();
}

// Joins the non-empty parts with "; ". Text "Milk", the tag "home" and the label "Lists" give
// "Milk; #home; Lists"; blurred, the same document gives "#home; Lists". The date and area are
// left out.
std::string DocPreview::describe(const Params& params) {
  std::string description;
  const auto add = [&description](const std::string& part) {
    if (part.empty())
      return;
    if (!description.empty())
      description += "; ";
    description += part;
  };
  if (!params.blur)
    add(params.text);
  add(tagsText(params.tags));
  if (hasText(params.label))
    add(*params.label);
  return description;
}

// A line's pointer stays null when the document has no such content, so a setting cannot make an
// empty line appear.
void DocPreview::showLines(bool hideTags, bool hideLabels) {
  if (tagsLine_)
    tagsLine_->set_visible(!hideTags);
  if (labelLine_)
    labelLine_->set_visible(!hideLabels);
}

}  // namespace zorv
