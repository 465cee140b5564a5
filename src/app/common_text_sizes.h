#pragma once

namespace zorv {

// Text metrics in logical pixels, chosen by the window width.
struct CommonTextSizes {
  double size = 15;
  double iconSize = 21;
  double spacing = 4;

  // One of the text size steps (1, 0.9, 0.85, 1.125, 1.25, 1.5, 1.75) applied to the base size.
  double byRatio(double ratio) const { return size * ratio; }
};

// Widths that are not a number fall into the narrowest band.
CommonTextSizes commonTextSizes(double windowWidth);

}  // namespace zorv
