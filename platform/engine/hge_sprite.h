// A picture cut from a texture: a rectangle of texels drawn as one quad. Drawn at its own
// size at whole-pixel positions it copies the texels exactly (nearest sampling).
#pragma once

#include <cstdint>

#include "platform/engine/engine.h"

namespace torq {

class hgeSprite {
 public:
  // The sprite over the texture rectangle (x, y, w, h) in texels. Texture 0 gives an
  // untextured sprite: a rectangle in the sprite's colour. The engine must outlive it.
  hgeSprite(Engine* engine, HTEXTURE texture, float x, float y, float w, float h);

  // Draws with the top-left corner (less the hot spot) at (x, y), at the sprite's size.
  void Render(float x, float y);
  // Draws stretched over (x1, y1)-(x2, y2).
  void RenderStretch(float x1, float y1, float x2, float y2);

  // The colour (ARGB) multiplies the texels; corner 0-3 (top-left, top-right, bottom-right,
  // bottom-left) sets one corner, -1 all four.
  void SetColor(std::uint32_t color, int corner = -1);
  [[nodiscard]] std::uint32_t GetColor(int corner = 0) const;
  void SetZ(float z, int corner = -1);
  void SetBlendMode(int blend) { quad_.blend = blend; }
  [[nodiscard]] int GetBlendMode() const { return quad_.blend; }
  void SetHotSpot(float x, float y);

  // Selects another texture rectangle; the sprite's size follows it unless adjustSize is false.
  void SetTextureRect(float x, float y, float w, float h, bool adjustSize = true);
  void GetTextureRect(float* x, float* y, float* w, float* h) const;
  void SetTexture(HTEXTURE texture);
  [[nodiscard]] HTEXTURE GetTexture() const { return quad_.tex; }

  [[nodiscard]] float GetWidth() const { return width_; }
  [[nodiscard]] float GetHeight() const { return height_; }

 private:
  void UpdateTextureCoordinates();

  Engine* engine_;
  hgeQuad quad_;
  float texX_ = 0, texY_ = 0, texW_ = 0, texH_ = 0;  // texture rectangle in texels
  float width_ = 0, height_ = 0;                     // drawing size
  float hotX_ = 0, hotY_ = 0;
};

}  // namespace torq
