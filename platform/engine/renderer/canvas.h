// The picture every frame is drawn into: a plain 0xAARRGGBB (or, for a window, XRGB: the
// top byte means nothing to the screen) pixel buffer of the window's size, owned by the
// renderer, and the one call a window backend needs to show it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace torq {

// A rectangle of whole pixels: columns x .. x + w - 1, rows y .. y + h - 1.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  [[nodiscard]] bool Empty() const { return w <= 0 || h <= 0; }
  [[nodiscard]] int Right() const { return x + w; }
  [[nodiscard]] int Bottom() const { return y + h; }
  [[nodiscard]] std::int64_t Area() const { return Empty() ? 0 : static_cast<std::int64_t>(w) * h; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The common part; empty (w = h = 0) when they do not overlap.
[[nodiscard]] PixelRect Intersect(const PixelRect& a, const PixelRect& b);
// The smallest rectangle holding both (an empty one counts as nothing).
[[nodiscard]] PixelRect Bound(const PixelRect& a, const PixelRect& b);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, std::uint32_t fill);

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // Words from one row to the next (rows are contiguous: the width).
  [[nodiscard]] int PitchWords() const { return width_; }
  [[nodiscard]] bool Empty() const { return pixels_.empty(); }
  [[nodiscard]] PixelRect Bounds() const { return PixelRect{0, 0, width_, height_}; }

  [[nodiscard]] std::uint32_t* Pixels() { return pixels_.data(); }
  [[nodiscard]] const std::uint32_t* Pixels() const { return pixels_.data(); }
  [[nodiscard]] std::uint32_t* Row(int y) { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_; }
  [[nodiscard]] const std::uint32_t* Row(int y) const {
    return pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_;
  }
  [[nodiscard]] const std::vector<std::uint32_t>& Words() const { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// What a window backend implements to show the canvas: after a frame changed it, the
// renderer hands over the whole canvas and the rectangles of it that changed since the last
// call (inside the canvas, not overlapping, never empty). The first call after the window
// was made, exposed or resized names the whole canvas. The canvas is only read, and only
// during the call.
class CanvasPresenter {
 public:
  virtual ~CanvasPresenter() = default;
  virtual void Present(const Canvas& canvas, std::span<const PixelRect> damage) = 0;
};

}  // namespace torq
