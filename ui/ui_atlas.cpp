/*
 * Owns one texture and the sprites that show parts of it. Create fills the rectangle sprites and
 * reserves empty box styles, then DefineBox cuts each style; the lookups check their index against
 * the counts Create stored. The engine is borrowed and must outlive the atlas, because the
 * destructor frees the texture through it.
 */
#include "ui/ui_atlas.h"

#include "platform/engine/hge_sprite.h"

namespace torq {
namespace {}  // namespace

UIAtlas::UIAtlas() = default;

UIAtlas::~UIAtlas() { Destroy(); }

bool UIAtlas::Create(Engine& engineRef, const SpriteRect* rectTable, std::int32_t rectTotal, std::int32_t boxTotal,
                     const void* pngBytes, std::size_t pngSize) {
  // Clearing first lets an atlas be created again without losing the old texture handle, and sets
  // both counts back to 0.
  Destroy();
  engine = &engineRef;
  rects = rectTable;
  // A null table or a negative total counts as no rectangles, so later lookups fail their range
  // check before touching the table.
  rectCount = rectTable != nullptr && rectTotal > 0 ? rectTotal : 0;
  texture = engine->Texture_Load(pngBytes, pngSize, false);
  sprites.reserve(static_cast<std::size_t>(rectCount));
  for (std::int32_t i = 0; i < rectCount; ++i) {
    const SpriteRect& r = rects[i];
    sprites.push_back(std::make_unique<hgeSprite>(engine, texture, static_cast<float>(r.x), static_cast<float>(r.y),
                                                  static_cast<float>(r.width), static_cast<float>(r.height)));
  }
  if (boxTotal > 0) {
    boxCount = boxTotal;
    // New styles hold null pieces, which BoxSprite returns until DefineBox fills them.
    boxSprites.resize(static_cast<std::size_t>(boxCount));
    boxCorner.assign(static_cast<std::size_t>(boxCount), 0);
  }
  return texture != 0;
}

bool UIAtlas::DefineBox(std::int32_t style, std::int32_t rect, std::int32_t corner) {
  if (style < 0 || style >= boxCount || Rect(rect) == nullptr || corner < 1) return false;
  const SpriteRect& source = rects[rect];
  boxCorner[static_cast<std::size_t>(style)] = corner;
  auto& pieces = boxSprites[static_cast<std::size_t>(style)];
  const float c = static_cast<float>(corner);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // The index follows the BoxPiece order. With the source at (100, 40) and corner 10, row 1,
      // column 2 is piece 5, cut from (120, 50). The source's own width and height are not
      // consulted.
      pieces[static_cast<std::size_t>(row * 3 + column)] =
          std::make_unique<hgeSprite>(engine, texture, static_cast<float>(source.x + column * corner),
                                      static_cast<float>(source.y + row * corner), c, c);
    }
  }
  return true;
}

void UIAtlas::Destroy() {
  // Sprites go before the texture they refer to.
  boxSprites.clear();
  boxCorner.clear();
  sprites.clear();
  // Texture 0 marks a failed or absent load, with nothing to free. The engine pointer is cleared
  // only after this use.
  if (texture != 0 && engine != nullptr) engine->Texture_Free(texture);
  texture = 0;
  rects = nullptr;
  rectCount = 0;
  boxCount = 0;
  engine = nullptr;
  // Drawing from a destroyed atlas would reach freed sprites.
}

const SpriteRect* UIAtlas::Rect(std::int32_t index) const {
  if (index < 0 || index >= rectCount) return nullptr;
  return &rects[index];
}

hgeSprite* UIAtlas::Sprite(std::int32_t index) const {
  if (index < 0 || index >= rectCount) return nullptr;
  return sprites[static_cast<std::size_t>(index)].get();
}

hgeSprite* UIAtlas::BoxSprite(std::int32_t style, int piece) const {
  if (style < 0 || style >= boxCount || piece < 0 || piece >= BOX_PIECE_COUNT) return nullptr;
  return boxSprites[static_cast<std::size_t>(style)][static_cast<std::size_t>(piece)].get();
}

std::int32_t UIAtlas::BoxCorner(std::int32_t style) const {
  if (style < 0 || style >= boxCount) return 0;
  return boxCorner[static_cast<std::size_t>(style)];
}

}  // namespace torq
