/*
 * Keeps one quad up to date and hands it to the engine for drawing. Texture coordinates, colours
 * and depth go into the quad when they are set, while the corner positions are rewritten on each
 * draw. The texture rectangle is also kept in texels, so that the coordinates can be worked out
 * again when the texture changes. Render only combines position, hot spot and size, then leaves
 * the drawing to RenderStretch.
 */
#include "platform/engine/hge_sprite.h"

namespace torq {
namespace {

// Writes one rectangle into a pair of vertex fields (position or texture coordinate), the
// corners in the quad's order: top left, top right, bottom right, bottom left.
void SetCorners(hgeQuad& quad, float hgeVertex::*horizontal, float hgeVertex::*vertical, float left, float top,
                float right, float bottom) {
  quad.v[0].*horizontal = left;
  quad.v[0].*vertical = top;
  quad.v[1].*horizontal = right;
  quad.v[1].*vertical = top;
  quad.v[2].*horizontal = right;
  quad.v[2].*vertical = bottom;
  quad.v[3].*horizontal = left;
  quad.v[3].*vertical = bottom;
}

}  // namespace

hgeSprite::hgeSprite(Engine* engine, HTEXTURE texture, float x, float y, float w, float h) : engine_(engine) {
  quad_.tex = texture;
  quad_.blend = BLEND_DEFAULT;
  for (hgeVertex& v : quad_.v) {
    v.z = 0.5f;
    v.col = 0xFFFFFFFF;
  }
  // Comes after quad_.tex is set, because the coordinates depend on that texture's size.
  SetTextureRect(x, y, w, h, true);
}

void hgeSprite::SetTexture(HTEXTURE texture) {
  quad_.tex = texture;
  UpdateTextureCoordinates();
}

void hgeSprite::SetTextureRect(float x, float y, float w, float h, bool adjustSize) {
  texX_ = x;
  texY_ = y;
  texW_ = w;
  texH_ = h;
  // Without the adjustment the old drawing size stays, so Render stretches or shrinks the new
  // rectangle to it.
  if (adjustSize) {
    width_ = w;
    height_ = h;
  }
  UpdateTextureCoordinates();
}

void hgeSprite::GetTextureRect(float* x, float* y, float* w, float* h) const {
  if (x != nullptr) *x = texX_;
  if (y != nullptr) *y = texY_;
  if (w != nullptr) *w = texW_;
  if (h != nullptr) *h = texH_;
}

void hgeSprite::UpdateTextureCoordinates() {
  // Texture coordinates are fractions of the texture's size; an unknown texture counts as
  // 1 x 1 so that nothing divides by zero.
  float textureWidth = 1;
  float textureHeight = 1;
  if (engine_ != nullptr && quad_.tex != 0) {
    if (const int w = engine_->Texture_GetWidth(quad_.tex); w > 0) textureWidth = static_cast<float>(w);
    if (const int h = engine_->Texture_GetHeight(quad_.tex); h > 0) textureHeight = static_cast<float>(h);
  }
  // A cell at x = 32, 64 wide, on a page 256 wide runs from 0.125 to 0.375.
  const float left = texX_ / textureWidth;
  const float top = texY_ / textureHeight;
  const float right = (texX_ + texW_) / textureWidth;
  const float bottom = (texY_ + texH_) / textureHeight;
  SetCorners(quad_, &hgeVertex::tx, &hgeVertex::ty, left, top, right, bottom);
}

void hgeSprite::SetColor(std::uint32_t color, int corner) {
  // A corner outside 0 to 3, not just -1, sets all four.
  if (corner >= 0 && corner < 4) {
    quad_.v[corner].col = color;
    return;
  }
  for (hgeVertex& v : quad_.v) v.col = color;
}

std::uint32_t hgeSprite::GetColor(int corner) const { return quad_.v[(corner >= 0 && corner < 4) ? corner : 0].col; }

void hgeSprite::SetZ(float z, int corner) {
  if (corner >= 0 && corner < 4) {
    quad_.v[corner].z = z;
    return;
  }
  for (hgeVertex& v : quad_.v) v.z = z;
}

void hgeSprite::SetHotSpot(float x, float y) {
  hotX_ = x;
  hotY_ = y;
}

void hgeSprite::Render(float x, float y) {
  // The hot spot is the point of the sprite that lands on (x, y): with hotX_ = 8, drawing at x =
  // 100 starts at 92.
  const float left = x - hotX_;
  const float top = y - hotY_;
  RenderStretch(left, top, left + width_, top + height_);
}

void hgeSprite::RenderStretch(float x1, float y1, float x2, float y2) {
  if (engine_ == nullptr) return;
  SetCorners(quad_, &hgeVertex::x, &hgeVertex::y, x1, y1, x2, y2);
  engine_->Gfx_RenderQuad(&quad_);
}

}  // namespace torq
