#include "platform/engine/hge_sprite.h"

namespace torq {

hgeSprite::hgeSprite(Engine* engine, HTEXTURE texture, float x, float y, float w, float h) : engine_(engine) {
  quad_.tex = texture;
  quad_.blend = BLEND_DEFAULT;
  for (hgeVertex& v : quad_.v) {
    v.z = 0.5f;
    v.col = 0xFFFFFFFF;
  }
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
  const float left = texX_ / textureWidth;
  const float top = texY_ / textureHeight;
  const float right = (texX_ + texW_) / textureWidth;
  const float bottom = (texY_ + texH_) / textureHeight;
  quad_.v[0].tx = left;
  quad_.v[0].ty = top;
  quad_.v[1].tx = right;
  quad_.v[1].ty = top;
  quad_.v[2].tx = right;
  quad_.v[2].ty = bottom;
  quad_.v[3].tx = left;
  quad_.v[3].ty = bottom;
}

void hgeSprite::SetColor(std::uint32_t color, int corner) {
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
  const float left = x - hotX_;
  const float top = y - hotY_;
  RenderStretch(left, top, left + width_, top + height_);
}

void hgeSprite::RenderStretch(float x1, float y1, float x2, float y2) {
  if (engine_ == nullptr) return;
  quad_.v[0].x = x1;
  quad_.v[0].y = y1;
  quad_.v[1].x = x2;
  quad_.v[1].y = y1;
  quad_.v[2].x = x2;
  quad_.v[2].y = y2;
  quad_.v[3].x = x1;
  quad_.v[3].y = y2;
  engine_->Gfx_RenderQuad(&quad_);
}

}  // namespace torq
