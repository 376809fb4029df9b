// One rectangle of the sprite atlas, in atlas pixels from the picture's top-left corner.
#pragma once

#include <cstdint>

namespace torq {

struct SpriteRect {
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
};

}  // namespace torq
