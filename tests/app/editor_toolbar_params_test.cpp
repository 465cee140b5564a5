/*
 * Checks the arithmetic that lays out the editor toolbar's 14 buttons. The window's width picks
 * the button size, how many buttons show at once and the gaps; a swipe then moves to the last
 * ones, and a fitting step squeezes the result into the toolbar's real width. All of it is plain
 * calculation, so no window is needed.
 */
#include "app/editor_toolbar_params.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zorv {
namespace {

// The layout changes at 480, 768 and 1000. The gap is the width left over, shared between the
// buttons: at 600, (600 - 480) / 9 is about 13.3. At 360 the division would give 4, but the
// narrowest layout keeps 6. The second gap equals the first up to a limit of 8.
TEST(EditorToolbarParamsTest, LayoutNumbersByWindowWidth) {
  const struct {
    double width;
    double size;
    int visible;
    bool narrow;
    double spacing;
    double secondSpacing;
    double gradientStop;
  } cases[] = {
      {360, 48, 7, true, 6, 6, 0.97},
      {400, 48, 7, true, (400 - 7 * 48) / 6.0, 8, 0.97},
      {479, 48, 7, true, (479 - 7 * 48) / 6.0, 8, 0.97},
      {480, 48, 10, true, 4, 4, 0.98},  // (480 - 480) / 9 = 0, never below 4
      {600, 48, 10, true, (600 - 10 * 48) / 9.0, 8, 0.98},
      {767, 48, 10, true, (767 - 10 * 48) / 9.0, 8, 0.98},
      {768, 48, 14, false, (768 - 14 * 48) / 13.0, (768 - 14 * 48) / 13.0, 1},
      {999, 48, 14, false, (999 - 14 * 48) / 13.0, 8, 1},
      {1000, 64, 14, false, 8, 8, 1},  // (1000 - 896) / 13 = 8
      {1200, 64, 14, false, (1200 - 14 * 64) / 13.0, 8, 1},
      {2000, 64, 14, false, (1200 - 14 * 64) / 13.0, 8, 1},  // wider counts as 1200
  };
  for (const auto& c : cases) {
    const EditorToolbarParams params = editorToolbarParams(c.width);
    EXPECT_DOUBLE_EQ(params.buttonSize, c.size) << c.width;
    EXPECT_EQ(params.visibleCount, c.visible) << c.width;
    EXPECT_EQ(params.narrow, c.narrow) << c.width;
    EXPECT_DOUBLE_EQ(params.spacing, c.spacing) << c.width;
    EXPECT_DOUBLE_EQ(params.secondSpacing, c.secondSpacing) << c.width;
    EXPECT_DOUBLE_EQ(params.gradientStop, c.gradientStop) << c.width;
  }
}

TEST(EditorToolbarParamsTest, VerySmallAndUnknownWidthsAreTheNarrowestLayout) {
  // NaN compares false with every number, so it needs a case of its own among the widths.
  for (const double width : {0.0, -5.0, 300.0, std::numeric_limits<double>::quiet_NaN()}) {
    const EditorToolbarParams params = editorToolbarParams(width);
    EXPECT_EQ(params.visibleCount, 7) << width;
    EXPECT_DOUBLE_EQ(params.spacing, 6) << width;
    EXPECT_DOUBLE_EQ(params.gradientStop, 0.97) << width;
  }
}

TEST(EditorToolbarParamsTest, SwipedShowsTheLastButtons) {
  const EditorToolbarParams at600 = editorToolbarParams(600);
  EXPECT_EQ(editorToolbarFirstVisible(at600, false), 0);
  // Buttons 5 to 14 (1-based): the last ten.
  EXPECT_EQ(editorToolbarFirstVisible(at600, true), 4);
  // 14 - 7 = 7 here; with all 14 showing, as below, a swipe has nowhere to go.
  EXPECT_EQ(editorToolbarFirstVisible(editorToolbarParams(400), true), 7);
  EXPECT_EQ(editorToolbarFirstVisible(editorToolbarParams(1200), true), 0);
}

TEST(EditorToolbarParamsTest, TheButtonsAndTheMoreButtonFitTheToolbarsWidth) {
  struct Case {
    double window;     // the window width the layout is taken from
    double available;  // the toolbar's own width
    double size;
    double spacing;
  };
  // In 584, 11 cells of 48 leave 56 for 10 gaps, so 5.6 each. In 464, gaps of 4 take 40 and 424 /
  // 11 is rounded down to 38. In 344, 8 cells share 316, giving 39.
  const std::vector<Case> cases = {
      {1200, 1200, 64, 304.0 / 13},  // room enough: the layout as it is
      {600, 584, 48, 5.6},           // 10 buttons + "more": the spacing gives way first
      {480, 464, 38, 4},             // then the buttons shrink, whole pixels
      {360, 344, 39, 4},             // 7 + "more" in the narrowest window
      {360, 0, 16, 4},               // never below a usable size
  };
  for (const Case& c : cases) {
    const EditorToolbarParams params = editorToolbarParams(c.window);
    const EditorToolbarFit fit = editorToolbarFit(params, c.available);
    EXPECT_DOUBLE_EQ(fit.buttonSize, c.size) << c.window << " in " << c.available;
    EXPECT_NEAR(fit.spacing, c.spacing, 1e-9) << c.window << " in " << c.available;
    // The "more" button takes a cell only in the narrow layouts.
    const int cells = params.visibleCount + (params.narrow ? 1 : 0);
    // At width 0 the smallest size of 16 wins over fitting, so the sum is not checked there.
    if (c.available > 200) {
      EXPECT_LE(cells * fit.buttonSize + (cells - 1) * fit.spacing, c.available) << c.window;
    }
  }
}

}  // namespace
}  // namespace zorv
