/*
 * Turns whole-pixel positions into engine sprite, quad and line calls. Pictures and boxes borrow
 * sprites the atlas has already cut, tint them and render them at once. Fills, outlines and lines
 * need no picture and use the atlas only to reach its engine. Sprites are shared between calls and
 * keep their colour, so each helper sets the tint before it renders.
 */
#include "ui/draw.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/hge_sprite.h"
#include "ui/ui_atlas.h"

namespace torq {

namespace {

float F(std::int32_t v) { return static_cast<float>(v); }

Engine* EngineOf(const UIAtlas* atlas) { return atlas != nullptr ? atlas->GetEngine() : nullptr; }

}  // namespace

// The clamp comes before the shift: 300 becomes 255, where 300 << 24 would lose its high bits and
// leave an opacity of 44. A negative alpha becomes 0.
std::uint32_t ColourWithAlpha(std::int32_t alpha, std::uint32_t rgb) {
  const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
  // The mask drops any top byte already in rgb, which would otherwise be mixed into the new
  // opacity.
  return (a << 24) | (rgb & 0x00FFFFFFu);
}

std::uint32_t WhiteWithAlpha(std::int32_t alpha) { return ColourWithAlpha(alpha, 0x00FFFFFFu); }

void DrawSprite(const UIAtlas* atlas, std::int32_t rect, std::int32_t x, std::int32_t y, std::int32_t alpha) {
  // A rectangle number outside the atlas table gives a null sprite, so the call draws nothing.
  hgeSprite* sprite = atlas != nullptr ? atlas->Sprite(rect) : nullptr;
  if (sprite == nullptr) return;
  sprite->SetColor(WhiteWithAlpha(alpha));
  sprite->Render(F(x), F(y));
}

void DrawSpriteStretched(const UIAtlas* atlas, std::int32_t rect, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h, std::int32_t alpha) {
  hgeSprite* sprite = atlas != nullptr ? atlas->Sprite(rect) : nullptr;
  if (sprite == nullptr) return;
  sprite->SetColor(WhiteWithAlpha(alpha));
  // RenderStretch takes two opposite corners, not a size: x = 10 and w = 30 cover 10 to 40.
  sprite->RenderStretch(F(x), F(y), F(x + w), F(y + h));
}

void DrawBox(const UIAtlas* atlas, std::int32_t style, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
             std::int32_t alpha) {
  if (atlas == nullptr) return;
  hgeSprite* piece[BOX_PIECE_COUNT];
  // All nine pieces are collected before the first is drawn, so a style with no pieces leaves no
  // partial box behind.
  for (int i = 0; i < BOX_PIECE_COUNT; ++i) {
    piece[i] = atlas->BoxSprite(style, i);
    if (piece[i] == nullptr) return;  // style never defined
  }
  // Corners keep their own size and the middle takes what is left: w = 100 with corner 20 gives a
  // middle of 60, while w = 30 gives -10, raised to 1, for a total width of 41.
  const float c = F(atlas->BoxCorner(style));
  float mw = F(w) - 2.0f * c;
  float mh = F(h) - 2.0f * c;
  // A box smaller than its corners still gets a one-pixel middle, so the corners never
  // overlap and the border stays closed.
  if (mw < 0.0f) mw = 1.0f;
  if (mh < 0.0f) mh = 1.0f;
  const std::uint32_t colour = WhiteWithAlpha(alpha);
  for (hgeSprite* p : piece) p->SetColor(colour);
  const float x0 = F(x);
  const float y0 = F(y);
  piece[BOX_TOP_LEFT]->Render(x0, y0);
  // Edges stretch along one axis only and the middle along both. Neighbours use the same sums for
  // their shared sides, so no gap opens between them.
  piece[BOX_TOP]->RenderStretch(x0 + c, y0, x0 + c + mw, y0 + c);
  piece[BOX_TOP_RIGHT]->Render(x0 + c + mw, y0);
  piece[BOX_LEFT]->RenderStretch(x0, y0 + c, x0 + c, y0 + c + mh);
  piece[BOX_MIDDLE]->RenderStretch(x0 + c, y0 + c, x0 + c + mw, y0 + c + mh);
  piece[BOX_RIGHT]->RenderStretch(x0 + c + mw, y0 + c, x0 + 2.0f * c + mw, y0 + c + mh);
  piece[BOX_BOTTOM_LEFT]->Render(x0, y0 + c + mh);
  piece[BOX_BOTTOM]->RenderStretch(x0 + c, y0 + c + mh, x0 + c + mw, y0 + 2.0f * c + mh);
  piece[BOX_BOTTOM_RIGHT]->Render(x0 + c + mw, y0 + c + mh);
}

void FillRect(const UIAtlas* atlas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              std::uint32_t colour) {
  Engine* engine = EngineOf(atlas);
  if (engine == nullptr) return;
  // A negative size is turned round before the corners are built: x = 50 with w = -20 becomes x =
  // 30 with w = 20, the same area.
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  hgeQuad quad;
  // The corners run round the rectangle from the top left; a crossed order would fold the quad.
  const float corners[4][2] = {{F(x), F(y)}, {F(x + w), F(y)}, {F(x + w), F(y + h)}, {F(x), F(y + h)}};
  for (int i = 0; i < 4; ++i) {
    quad.v[i].x = corners[i][0];
    quad.v[i].y = corners[i][1];
    quad.v[i].z = 0.0f;
    quad.v[i].col = colour;
  }
  // Texture 0 means no texture, so the vertex colour alone fills the area.
  quad.tex = 0;
  quad.blend = BLEND_DEFAULT;
  engine->Gfx_RenderQuad(&quad);
}

void DrawRect(const UIAtlas* atlas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              std::uint32_t colour) {
  Engine* engine = EngineOf(atlas);
  if (engine == nullptr) return;
  // The closing edge runs one pixel past the top so that the top-left corner pixel is
  // covered whichever end of a line the renderer leaves out.
  engine->Gfx_RenderLine(F(x), F(y), F(x + w), F(y), colour, 0.5f);
  // The right and bottom edges lie on x + w and y + h themselves: x = 5 with w = 10 puts vertical
  // lines at 5 and 15.
  engine->Gfx_RenderLine(F(x + w), F(y), F(x + w), F(y + h), colour, 0.5f);
  engine->Gfx_RenderLine(F(x + w), F(y + h), F(x), F(y + h), colour, 0.5f);
  engine->Gfx_RenderLine(F(x), F(y + h), F(x), F(y - 1), colour, 0.5f);
}

void DrawLine(const UIAtlas* atlas, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              std::uint32_t colour) {
  Engine* engine = EngineOf(atlas);
  if (engine == nullptr) return;
  engine->Gfx_RenderLine(F(x1), F(y1), F(x2), F(y2), colour, 0.5f);
}

}  // namespace torq
