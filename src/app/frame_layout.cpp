/*
 * Chooses frame and dialog dimensions from the window size by fixed rules. Two panels need the
 * option, a side panel and enough width together; otherwise the page gets a single column.
 */
#include "app/frame_layout.h"

#include <algorithm>

namespace zorv {

MaxWidthLayout maxWidthLayout(double windowWidth, double maxWidth, bool twoPanelEnabled,
                              bool hasSidePanel) {
  if (twoPanelEnabled && hasSidePanel && windowWidth >= kTwoPanelMinWindowWidth) {
    // Below 1600 the side panel's share is set aside first: a window of 1300 with a maximum of
    // 1000 gives a base of 900, a row of 1300 and a page of 900.
    const double base = windowWidth >= 1600 ? maxWidth : std::min(maxWidth, windowWidth - 400);
    const double row = std::min(windowWidth, base + kSidePanelWidth);
    return {.twoPanels = true,
            .mainWidth = row - kSidePanelWidth,
            .sideWidth = kSidePanelWidth,
            .rowWidth = row};
  }
  const double width = std::max(0.0, std::min(windowWidth, maxWidth));
  return {.twoPanels = false, .mainWidth = width, .sideWidth = 0, .rowWidth = width};
}

DialogMetrics dialogMetrics(double windowWidth) {
  if (windowWidth >= 768)
    return {.width = 500, .padding = 30, .marginY = 20};
  if (windowWidth >= 480)
    return {.width = 400, .padding = 16, .marginY = 16};
  return {.width = 300, .padding = 10, .marginY = 12};
}

double bottomSheetMaxHeight(double windowHeight) {
  return std::max(0.0, windowHeight * 0.7);
}

}  // namespace zorv
