/*
 * Turns an anchor and alignment into the rectangle that both hit tests and drawing use. Changing
 * the anchor, size or alignment fields directly has no effect on left and top until SetPosition
 * runs again.
 */
#include "ui/ui_sprite.h"

#include "ui/draw.h"
#include "ui/ui_atlas.h"

namespace torq {

UISprite::UISprite(const UIAtlas* atlas, std::int32_t rectIndex, std::int32_t anchorX, std::int32_t anchorY,
                   std::uint32_t alignment)
    : rect(rectIndex), align(alignment) {
  const SpriteRect* r = atlas != nullptr ? atlas->Rect(rectIndex) : nullptr;
  if (r != nullptr) {
    width = r->width;
    height = r->height;
  }
  // Must follow the size, which centred, right and bottom alignment subtract from the anchor.
  SetPosition(anchorX, anchorY);
}

void UISprite::SetPosition(std::int32_t anchorX, std::int32_t anchorY) {
  x = anchorX;
  y = anchorY;
  // Halving by an arithmetic shift: an odd size puts the extra pixel right of and below
  // the anchor.
  if ((align & ALIGN_CENTRE_X) != 0) {
    // Centring wins if the right flag is set too. Width 25 at x 100 gives left 88.
    left = x - (width >> 1);
  } else if ((align & ALIGN_RIGHT) != 0) {
    left = x - width;
  } else {
    left = x;
  }
  if ((align & ALIGN_CENTRE_Y) != 0) {
    top = y - (height >> 1);
  } else if ((align & ALIGN_BOTTOM) != 0) {
    top = y - height;
  } else {
    top = y;
  }
}

bool UISprite::Contains(std::int32_t px, std::int32_t py) const {
  return left <= px && px < left + width && top <= py && py <= top + height;
}

void UISprite::Draw(const UIDrawContext& context) const {
  if (hidden != 0) return;
  // Half opacity in an opaque panel gives 127.5, passed as 127.
  const auto a = static_cast<std::int32_t>(alpha * 255.0f * context.alphaFactor);
  DrawSpriteStretched(context.atlas, rect, left, top, width, height, a);
}

}  // namespace torq
