/*
 * Checks which pixels RasterLine yields, and in which order, for plain, rounded, empty and extreme
 * lines.
 */
#include "platform/engine/renderer/line_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace torq {
namespace {

std::vector<std::pair<int, int>> Points(float x1, float y1, float x2, float y2) {
  std::vector<std::pair<int, int>> points;
  for (const LinePixel& p : RasterLine(x1, y1, x2, y2)) points.emplace_back(p.x, p.y);
  return points;
}

TEST(LineRaster, CoversFromTheFirstPointUpToButNotIncludingTheLast) {
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Points(0, 0, 3, 0), (P{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(Points(3, 0, 0, 0), (P{{3, 0}, {2, 0}, {1, 0}}));
  EXPECT_EQ(Points(5, 5, 5, 2), (P{{5, 5}, {5, 4}, {5, 3}}));
  EXPECT_EQ(Points(0, 0, 3, 3), (P{{0, 0}, {1, 1}, {2, 2}}));
  // A shallow line takes one pixel per column with y rounded: at x = 2, y is 0.67 and becomes 1.
  EXPECT_EQ(Points(0, 0, 6, 2), (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}));
  EXPECT_EQ(Points(1.4f, 1.6f, 3.4f, 1.6f), (P{{1, 2}, {2, 2}}));  // ends rounded to pixels
  EXPECT_TRUE(Points(7, 7, 7, 7).empty());
}

// NaN and infinity give no pixels, while huge finite ends still give a list of limited size.
TEST(LineRaster, WildCoordinatesAreBoundedOrRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(RasterLine(nan, 0, 10, 10).empty());
  EXPECT_TRUE(RasterLine(0, 0, inf, 10).empty());
  EXPECT_LE(RasterLine(-1e30f, 0, 1e30f, 0).size(), 131073u);
}

}  // namespace
}  // namespace torq
