#include "app/focus_ring.h"

#include <cstdint>

#include "ui/draw.h"

namespace torq {
namespace {

constexpr std::uint32_t kRingAmber = 0xFFFFB000;
constexpr std::uint32_t kRingEdge = 0xC0000000;
constexpr int kRingGap = 3;

}  // namespace

// Two amber pixel rows and columns with their corners cut, inside a one-pixel dark edge.
void DrawFocusRing(const UIAtlas* atlas, int left, int top, int width, int height) {
  const int l = left - kRingGap, t = top - kRingGap;
  const int w = width + 2 * kRingGap, h = height + 2 * kRingGap;
  FillRect(atlas, l + 2, t - 1, w - 4, 1, kRingEdge);
  FillRect(atlas, l + 2, t + h, w - 4, 1, kRingEdge);
  FillRect(atlas, l - 1, t + 2, 1, h - 4, kRingEdge);
  FillRect(atlas, l + w, t + 2, 1, h - 4, kRingEdge);
  FillRect(atlas, l + 2, t, w - 4, 2, kRingAmber);
  FillRect(atlas, l + 2, t + h - 2, w - 4, 2, kRingAmber);
  FillRect(atlas, l, t + 2, 2, h - 4, kRingAmber);
  FillRect(atlas, l + w - 2, t + 2, 2, h - 4, kRingAmber);
  // The corners, rounded by one diagonal pixel each.
  FillRect(atlas, l + 1, t + 1, 1, 1, kRingAmber);
  FillRect(atlas, l + w - 2, t + 1, 1, 1, kRingAmber);
  FillRect(atlas, l + 1, t + h - 2, 1, 1, kRingAmber);
  FillRect(atlas, l + w - 2, t + h - 2, 1, 1, kRingAmber);
}

}  // namespace torq
