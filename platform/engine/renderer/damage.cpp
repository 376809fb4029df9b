/*
 * Turns the difference between two scenes into marked tiles, and marked tiles into rectangles.
 * MarkChangedCommands trims the common beginning and end of the two command lists, runs a bounded
 * edit script over the middle and adds the unmatched commands' footprints to a TileSet; Rects then
 * lists the marked area. count_ has to equal the number of nonzero entries in marked_, because
 * Empty and Full look at nothing else. Reset comes before any marking, since it sets up the grid.
 */
#include "platform/engine/renderer/damage.h"

#include <algorithm>

#include "platform/engine/renderer/software_raster.h"

namespace torq {

void TileSet::Reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Rounded up so that a partial tile at the edge gets its own column: a width of 100 gives (100 +
  // 15) / 16 = 7 columns, the last one 4 pixels wide.
  columns_ = (width_ + kTile - 1) / kTile;
  rows_ = (height_ + kTile - 1) / kTile;
  marked_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
  count_ = 0;
}

void TileSet::Clear() {
  std::fill(marked_.begin(), marked_.end(), 0);
  count_ = 0;
}

void TileSet::Fill() {
  std::fill(marked_.begin(), marked_.end(), 1);
  count_ = columns_ * rows_;
}

void TileSet::Set(int column, int row, bool marked) {
  std::uint8_t& tile =
      marked_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  // Marking a marked tile again must not count it twice.
  if ((tile != 0) == marked) return;
  tile = marked ? 1 : 0;
  count_ += marked ? 1 : -1;
}

void TileSet::Add(const PixelRect& rect) {
  // Clipping first keeps the tile indices below inside the grid.
  const PixelRect r = Intersect(rect, PixelRect{0, 0, width_, height_});
  if (r.Empty() || Full()) return;
  // Right and Bottom are exclusive, hence the - 1: x = 16, w = 16 ends at 31 / 16 = column 1 and
  // leaves column 2 alone.
  const int lastColumn = (r.Right() - 1) / kTile, lastRow = (r.Bottom() - 1) / kTile;
  for (int row = r.y / kTile; row <= lastRow; ++row) {
    for (int column = r.x / kTile; column <= lastColumn; ++column) Set(column, row, true);
  }
}

void TileSet::Add(const TileSet& other) {
  if (other.Empty()) return;
  if (other.Full()) {
    Fill();
    return;
  }
  // Tiles are paired by plain index, so they mean the same place only when both sets were Reset to
  // the same size.
  for (std::size_t i = 0; i < marked_.size() && i < other.marked_.size(); ++i) {
    if (other.marked_[i] != 0 && marked_[i] == 0) {
      marked_[i] = 1;
      ++count_;
    }
  }
}

PixelRect TileSet::TileRect(int column, int row) const {
  return Intersect(PixelRect{column * kTile, row * kTile, kTile, kTile}, PixelRect{0, 0, width_, height_});
}

void TileSet::Rects(std::vector<PixelRect>& out) const {
  out.clear();
  if (Empty()) return;
  if (Full()) {
    out.push_back(PixelRect{0, 0, width_, height_});
    return;
  }
  // Runs of the row above that may still grow downward: (first column, last column, index in out).
  struct Run {
    int first, last;
    std::size_t rect;
  };
  // `open` holds the runs of the previous row, `next` those of the current one.
  std::vector<Run> open, next;
  for (int row = 0; row < rows_; ++row) {
    next.clear();
    for (int column = 0; column < columns_;) {
      if (!Test(column, row)) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < columns_ && Test(column, row)) ++column;
      const int last = column - 1;
      const PixelRect piece = Intersect(PixelRect{first * kTile, row * kTile, (last - first + 1) * kTile, kTile},
                                        PixelRect{0, 0, width_, height_});
      const auto above = std::find_if(open.begin(), open.end(),
                                      [&](const Run& run) { return run.first == first && run.last == last; });
      // Only a run with exactly the same columns extends the rectangle above. Columns 1 to 2
      // marked in rows 0 and 1 give one 32 x 32 rectangle; if row 1 has columns 1 to 3, it starts
      // a second one.
      if (above != open.end()) {
        out[above->rect].h += piece.h;
        next.push_back(*above);
      } else {
        next.push_back(Run{first, last, out.size()});
        out.push_back(piece);
      }
    }
    // Runs that did not continue are dropped here, so no rectangle grows across a gap.
    open.swap(next);
  }
}

PixelRect CommandFootprint(const DrawCommand& command, int width, int height) {
  const hgeVertex* v = command.quad.v;
  switch (command.kind) {
    case DrawKind::kClear: return PixelRect{0, 0, width, height};
    case DrawKind::kLine: return LineFootprint(v[0].x, v[0].y, v[1].x, v[1].y, width, height);
    case DrawKind::kQuad: return QuadFootprint(command.quad, width, height);
  }
  return PixelRect{0, 0, width, height};
}

namespace {

constexpr int kMaxEdits = 48;

// Myers' shortest edit script between a and b; calls `unmatched(true, i)` for every
// command a[i] and `unmatched(false, j)` for every b[j] the script removes or inserts.
// False (and no calls) when it takes more than kMaxEdits steps.
bool Same(const SceneView& a, std::size_t i, const SceneView& b, std::size_t j) {
  // The hash rejects most differing commands cheaply; the full comparison guards against
  // collisions.
  return a.hashes[i] == b.hashes[j] && SameCommand(a.commands[i], b.commands[j]);
}

template <typename Unmatched>
bool EditScript(const SceneView& a, std::size_t aFirst, std::size_t aCount, const SceneView& b, std::size_t bFirst,
                std::size_t bCount, Unmatched unmatched) {
  const int n = static_cast<int>(aCount), m = static_cast<int>(bCount);
  const int offset = kMaxEdits + 1;
  // Indices run over diagonals -49 to 49, one more on each side than 48 steps reach, so the k - 1
  // and k + 1 reads stay inside.
  std::vector<int> v(static_cast<std::size_t>(2 * kMaxEdits + 3), 0);
  std::vector<std::vector<int>> trace;
  int found = -1;
  for (int d = 0; d <= kMaxEdits && found < 0; ++d) {
    // Saved before step d changes it: the walk back must see the values this step chose from.
    trace.push_back(v);
    for (int k = -d; k <= d; k += 2) {
      // v holds the furthest x reached on each diagonal k = x - y. Coming from k + 1 keeps x and
      // inserts a command of b; coming from k - 1 advances x and removes one of a.
      int x =
          (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1] : v[offset + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && Same(a, aFirst + static_cast<std::size_t>(x), b, bFirst + static_cast<std::size_t>(y))) {
        ++x;
        ++y;
      }
      v[offset + k] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  if (found < 0) return false;
  // Walks back from the end, repeating each step's choice, so the edits are reported last to
  // first.
  int x = n, y = m;
  for (int d = found; d > 0; --d) {
    const std::vector<int>& before = trace[static_cast<std::size_t>(d)];
    const int k = x - y;
    const bool down = k == -d || (k != d && before[offset + k - 1] < before[offset + k + 1]);
    const int previousK = down ? k + 1 : k - 1;
    const int previousX = before[offset + previousK];
    const int previousY = previousX - previousK;
    if (down) {
      unmatched(false, previousY);
    } else {
      unmatched(true, previousX);
    }
    x = previousX;
    y = previousY;
  }
  return true;
}

}  // namespace

std::size_t MarkChangedCommands(const SceneView& before, const SceneView& after, TileSet& changed) {
  const std::size_t n = before.commands.size(), m = after.commands.size();
  std::size_t prefix = 0;
  while (prefix < n && prefix < m && Same(before, prefix, after, prefix)) ++prefix;
  std::size_t suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix && Same(before, n - 1 - suffix, after, m - 1 - suffix)) ++suffix;
  // The suffix stops at the prefix, so no command is counted in both. A B C against A D C leaves B
  // and D, and both footprints get marked: B's pixels lose it, D's gain it.
  const std::size_t aCount = n - prefix - suffix, bCount = m - prefix - suffix;
  const bool scripted = EditScript(before, prefix, aCount, after, prefix, bCount, [&](bool fromBefore, int index) {
    changed.Add(fromBefore ? before.footprints[prefix + static_cast<std::size_t>(index)]
                           : after.footprints[prefix + static_cast<std::size_t>(index)]);
  });
  if (scripted) return prefix;
  for (std::size_t i = 0; i < aCount; ++i) changed.Add(before.footprints[prefix + i]);
  for (std::size_t i = 0; i < bCount; ++i) changed.Add(after.footprints[prefix + i]);
  return prefix;
}

}  // namespace torq
