// Drawing helpers over an atlas (ui/ui_atlas.h), through the engine the atlas was made on.
// Positions and sizes are whole window pixels; colours are 32-bit ARGB; an alpha is 0 to
// 255. With no atlas (nullptr) nothing is drawn.
#pragma once

#include <cstdint>

namespace torq {

class UIAtlas;

// Rectangle `rect` at its own size, top-left corner at (x, y), tinted white with `alpha`.
void DrawSprite(const UIAtlas* atlas, std::int32_t rect, std::int32_t x, std::int32_t y, std::int32_t alpha);
// Rectangle `rect` stretched over (x, y)-(x + w, y + h).
void DrawSpriteStretched(const UIAtlas* atlas, std::int32_t rect, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h, std::int32_t alpha);
// A nine-slice box of style `style`. A box narrower or lower than two corners is drawn
// two corners plus one pixel wide or high.
void DrawBox(const UIAtlas* atlas, std::int32_t style, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
             std::int32_t alpha);
// A filled rectangle; a negative width or height extends left or up from (x, y).
void FillRect(const UIAtlas* atlas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              std::uint32_t colour);
// A one-pixel outline of four lines.
void DrawRect(const UIAtlas* atlas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              std::uint32_t colour);
void DrawLine(const UIAtlas* atlas, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              std::uint32_t colour);

// The 24-bit colour `rgb` with the given opacity (clamped to 0..255) as its top byte.
[[nodiscard]] std::uint32_t ColourWithAlpha(std::int32_t alpha, std::uint32_t rgb);
// White with the given opacity (clamped to 0..255), the tint of every atlas picture.
[[nodiscard]] std::uint32_t WhiteWithAlpha(std::int32_t alpha);

}  // namespace torq
