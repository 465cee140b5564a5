#pragma once

namespace zorv {

// How the frame shares the window between the page and the optional side panel.
struct MaxWidthLayout {
  bool twoPanels = false;
  // The main page's width; with two panels the side panel takes kSidePanelWidth beside it.
  double mainWidth = 0;
  double sideWidth = 0;
  // The width of the whole centred row.
  double rowWidth = 0;
};

inline constexpr double kSidePanelWidth = 400;
inline constexpr double kTwoPanelMinWindowWidth = 1200;

MaxWidthLayout maxWidthLayout(double windowWidth, double maxWidth, bool twoPanelEnabled,
                              bool hasSidePanel);

// Width, inner padding and vertical gap of dialogs, by window width.
struct DialogMetrics {
  double width = 300;
  double padding = 10;
  double marginY = 12;
};

DialogMetrics dialogMetrics(double windowWidth);

// The tallest a bottom sheet's content may be.
double bottomSheetMaxHeight(double windowHeight);

}  // namespace zorv
