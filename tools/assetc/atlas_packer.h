// Places rectangles into a fixed-size atlas: bottom-left skyline packing, biggest first,
// with a transparent gap around each picture so that filtering never bleeds a neighbour in.
#pragma once

#include <string>
#include <vector>

namespace torq::assetc {

struct PackedRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// `sizes` holds width and height per rectangle; on success `placed` holds the position of
// each, in the same order. The result depends only on the sizes (ties go to the lower index).
[[nodiscard]] bool PackRects(const std::vector<PackedRect>& sizes, int atlasWidth, int atlasHeight, int gap,
                             std::vector<PackedRect>& placed, std::string& error);

}  // namespace torq::assetc
