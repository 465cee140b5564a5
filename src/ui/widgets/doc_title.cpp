/*
 * Sets up a label once, at construction, as a single line whose size follows the common text sizes
 * by a fixed ratio.
 */
#include "ui/widgets/doc_title.h"

#include <cmath>

#include "ui/frame/ui_context.h"

namespace zorv {

namespace {
constexpr double kTitleRatio = 1.125;
}  // namespace

DocTitle::DocTitle(const std::string& title) {
  set_text(title);
  set_xalign(0);
  set_single_line_mode(true);
  set_ellipsize(Pango::ELLIPSIZE_END);
  set_hexpand(true);
  Pango::AttrList attributes;
  // Pango wants 1/1024 units here: a size of 18 is passed as 18432.
  auto size = Pango::Attribute::create_attr_size_absolute(
      static_cast<int>(std::lround(useCommonTextSizes().byRatio(kTitleRatio) * PANGO_SCALE)));
  auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_MEDIUM);
  attributes.insert(size);
  attributes.insert(weight);
  set_attributes(attributes);
  // The page's show_all must not bring an empty title back.
  set_no_show_all(true);
  // Decided only here, so a later set_text would not change the visibility.
  set_visible(!title.empty());
}

}  // namespace zorv
