/*
 * Walks from one rounded end to the other with an integer error term (Bresenham), so no rounding
 * builds up on the way.
 */
#include "platform/engine/renderer/line_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace torq {
namespace {
constexpr float kLimit = 65536.0f;
int ToPixel(float v) { return static_cast<int>(std::floor(std::clamp(v, -kLimit, kLimit) + 0.5f)); }
}  // namespace

std::vector<LinePixel> RasterLine(float x1, float y1, float x2, float y2) {
  std::vector<LinePixel> pixels;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return pixels;
  }
  int x = ToPixel(x1);
  int y = ToPixel(y1);
  const int endX = ToPixel(x2);
  const int endY = ToPixel(y2);
  const int dx = std::abs(endX - x);
  const int dy = -std::abs(endY - y);
  const int stepX = x < endX ? 1 : -1;
  const int stepY = y < endY ? 1 : -1;
  pixels.reserve(static_cast<std::size_t>(std::max(dx, -dy)));
  int error = dx + dy;
  while (x != endX || y != endY) {
    pixels.push_back({x, y});
    const int doubled = 2 * error;
    // From (0, 0) to (3, 1) error starts at 2, giving (0, 0), (1, 0), (2, 1).
    if (doubled >= dy) {
      error += dy;
      x += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y += stepY;
    }
  }
  return pixels;
}

}  // namespace torq
