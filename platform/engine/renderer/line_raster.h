// Which pixels a one-pixel line covers. The rule is that of the usual hardware line
// rasteriser: the first point is drawn, the last one is not, so lines that meet end to end
// (the four sides of an outline) draw every pixel once.
#pragma once

#include <vector>

namespace torq {

struct LinePixel {
  int x = 0;
  int y = 0;
};

// Pixels of the line from (x1, y1) to (x2, y2) in order, the end point left out; positions
// are rounded to the nearest pixel. Empty when both ends fall on the same pixel or a
// coordinate is not a finite number. Coordinates are clamped to +-65536 so that a wild
// value cannot make millions of points.
[[nodiscard]] std::vector<LinePixel> RasterLine(float x1, float y1, float x2, float y2);

}  // namespace torq
