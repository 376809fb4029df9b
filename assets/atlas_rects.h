// The rectangle table of the sprite atlas ("atlas.png"): where each numbered picture sits.
#pragma once

#include <cstddef>
#include <span>

#include "assets/sprite_rect.h"

namespace torq::assets {

inline constexpr std::size_t kAtlasRectCount = 194;
inline constexpr int kAtlasWidth = 2048;
inline constexpr int kAtlasHeight = 1024;

// All kAtlasRectCount rectangles, by index.
[[nodiscard]] std::span<const SpriteRect> AtlasRects();

}  // namespace torq::assets
