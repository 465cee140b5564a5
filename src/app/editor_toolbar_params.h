#pragma once

namespace zorv {

// The layout of the editor's formatting toolbar for a window width W (taken as 1200 when wider;
// a width that is not a number counts as the narrowest).
struct EditorToolbarParams {
  static constexpr int kButtonCount = 14;

  double width = 0;            // the W the numbers were taken from
  double buttonSize = 48;      // 64 when W >= 1000
  int visibleCount = 7;        // N: 14 when W >= 768, 10 from 480, else 7
  bool narrow = true;          // W < 768: only part of the buttons shows, with a decorated edge
  double spacing = 6;          // between columns: (W - N * size) / (N - 1) above 360, else 6; >= 4
  double secondSpacing = 6;    // between rows: the spacing capped at 8
  double gradientStop = 0.97;  // 0.97 below 480, 0.98 below 768, else 1

  bool operator==(const EditorToolbarParams&) const = default;
};

EditorToolbarParams editorToolbarParams(double windowWidth);

// The button size and spacing actually used when the toolbar has `available` pixels (its own
// width, after the page's padding): the N buttons, and in a narrow window the "more" button of
// the same size, always fit. The spacing shrinks first (to 4), then the buttons.
struct EditorToolbarFit {
  double buttonSize = 48;
  double spacing = 6;
};
EditorToolbarFit editorToolbarFit(const EditorToolbarParams& params, double available);

// The index of the first visible button: 0 in the start state, the last N buttons once swiped.
int editorToolbarFirstVisible(const EditorToolbarParams& params, bool showingEnd);

}  // namespace zorv
