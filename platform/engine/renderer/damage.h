// Which parts of the canvas a scene can change, so that a frame rasterises and presents
// only those.
//
// The canvas is cut into 16 x 16 tiles. Between two scenes, the commands they share are
// matched in order (after the common beginning and end, a shortest edit script of at most
// 48 steps, else every command between them counts as changed); a pixel outside the
// footprints of the unmatched commands meets the same commands in the same order in both
// scenes. If the picture was a fixed point of the last scene there (drawing the scene again
// would not change it), the new scene leaves that pixel exactly as it is, so only the tiles
// under the unmatched footprints, plus the tiles not yet known to be settled, need drawing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/renderer/canvas.h"
#include "platform/engine/renderer/draw_list.h"

namespace torq {

class TileSet {
 public:
  static constexpr int kTile = 16;

  // Sized for a canvas, every tile unmarked.
  void Reset(int width, int height);
  void Clear();
  void Fill();
  // Marks every tile the rectangle touches.
  void Add(const PixelRect& rect);
  void Add(const TileSet& other);
  void Set(int column, int row, bool marked);
  [[nodiscard]] bool Test(int column, int row) const {
    return marked_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                   static_cast<std::size_t>(column)] != 0;
  }
  [[nodiscard]] bool Empty() const { return count_ == 0; }
  [[nodiscard]] bool Full() const { return count_ == columns_ * rows_; }
  [[nodiscard]] int Columns() const { return columns_; }
  [[nodiscard]] int Rows() const { return rows_; }
  // The tile's pixels (the last column and row may be smaller).
  [[nodiscard]] PixelRect TileRect(int column, int row) const;
  // Disjoint rectangles inside the canvas that cover exactly the marked tiles: runs of
  // tiles along a row, joined with the runs of the same columns in the rows below.
  void Rects(std::vector<PixelRect>& out) const;

 private:
  int width_ = 0;
  int height_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  int count_ = 0;
  std::vector<std::uint8_t> marked_;
};

// The pixels one command can change at most; the whole canvas for a clear.
[[nodiscard]] PixelRect CommandFootprint(const DrawCommand& command, int width, int height);

// Marks the footprints of the commands the two scenes do not share (see above).
// `*Hashes` are the commands' CommandHash values.
struct SceneView {
  std::span<const DrawCommand> commands;
  std::span<const std::uint64_t> hashes;
  std::span<const PixelRect> footprints;
};
// Returns how many commands the scenes share at their beginning.
std::size_t MarkChangedCommands(const SceneView& before, const SceneView& after, TileSet& changed);

}  // namespace torq
