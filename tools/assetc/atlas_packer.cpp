/*
 * Gives each rectangle the smallest free y it can find in a fixed-size atlas, tallest first, and
 * stores the positions under the original indices. One array holds the first free row of each
 * column: a rectangle rests on the furthest-filled column it spans, and placing it raises all of
 * those columns. The first rectangle without room ends the run with an error.
 */
#include "tools/assetc/atlas_packer.h"

#include <algorithm>
#include <numeric>

namespace torq::assetc {

bool PackRects(const std::vector<PackedRect>& sizes, int atlasWidth, int atlasHeight, int gap,
               std::vector<PackedRect>& placed, std::string& error) {
  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (sizes[a].height != sizes[b].height) return sizes[a].height > sizes[b].height;
    return sizes[a].width > sizes[b].width;
  });

  // skyline[x] is the first free row of column x.
  std::vector<int> skyline(static_cast<std::size_t>(atlasWidth), 0);
  placed = sizes;
  for (const std::size_t index : order) {
    const int width = sizes[index].width + gap;
    const int height = sizes[index].height + gap;
    int bestX = -1;
    int bestY = atlasHeight + 1;
    // The width includes the gap, which may hang over the right edge: in an atlas 10 wide, a
    // picture 10 wide with gap 2 still fits at x = 0.
    for (int x = 0; x + width <= atlasWidth + gap; ++x) {
      // Only positions where the skyline steps are worth trying.
      if (x > 0 && skyline[static_cast<std::size_t>(x)] == skyline[static_cast<std::size_t>(x - 1)]) continue;
      const int end = std::min(x + width, atlasWidth);
      const int top = *std::max_element(skyline.begin() + x, skyline.begin() + end);
      // Strictly less keeps the leftmost of equally good places.
      if (top < bestY) {
        bestY = top;
        bestX = x;
      }
    }
    if (bestX < 0 || bestY + sizes[index].height > atlasHeight) {
      error = "rectangle " + std::to_string(index) + " (" + std::to_string(sizes[index].width) + " x " +
              std::to_string(sizes[index].height) + ") does not fit into the atlas";
      return false;
    }
    placed[index].x = bestX;
    placed[index].y = bestY;
    const int end = std::min(bestX + width, atlasWidth);
    std::fill(skyline.begin() + bestX, skyline.begin() + end, bestY + height);
  }
  return true;
}

}  // namespace torq::assetc
