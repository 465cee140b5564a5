/*
 * Computes the toolbar's geometry in two steps: preferred sizes from the window width, then a fit
 * to the pixels really available, which only shrinks them. Both steps and the first visible index
 * rest on the same count of visible buttons.
 */
#include "app/editor_toolbar_params.h"

#include <algorithm>
#include <cmath>

namespace zorv {

EditorToolbarParams editorToolbarParams(double windowWidth) {
  const double w = std::isnan(windowWidth) ? 0 : std::min(windowWidth, 1200.0);
  EditorToolbarParams params;
  params.width = w;
  params.buttonSize = w >= 1000 ? 64 : 48;
  params.visibleCount = w >= 768 ? 14 : w >= 480 ? 10 : 7;
  params.narrow = w < 768;
  const int n = params.visibleCount;
  // At width 800 the 14 buttons of 48 take 672, leaving 128 for 13 gaps, about 9.8 each.
  const double spacing = w > 360 ? (w - n * params.buttonSize) / (n - 1) : 6;
  params.spacing = std::max(spacing, 4.0);
  params.secondSpacing = std::min(params.spacing, 8.0);
  params.gradientStop = w < 480 ? 0.97 : w < 768 ? 0.98 : 1.0;
  return params;
}

EditorToolbarFit editorToolbarFit(const EditorToolbarParams& params, double available) {
  const int cells = params.visibleCount + (params.narrow ? 1 : 0);
  const int gaps = cells - 1;
  EditorToolbarFit fit{params.buttonSize, params.spacing};
  if (std::isnan(available) || cells * fit.buttonSize + gaps * fit.spacing <= available)
    return fit;
  // std::clamp needs an upper bound of at least 4, which editorToolbarParams ensures for its
  // spacing.
  fit.spacing = std::clamp((available - cells * fit.buttonSize) / gaps, 4.0, fit.spacing);
  if (cells * fit.buttonSize + gaps * fit.spacing > available)
    fit.buttonSize = std::max(std::floor((available - gaps * fit.spacing) / cells), 16.0);
  return fit;
}

int editorToolbarFirstVisible(const EditorToolbarParams& params, bool showingEnd) {
  return showingEnd ? EditorToolbarParams::kButtonCount - params.visibleCount : 0;
}

}  // namespace zorv
