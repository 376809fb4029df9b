// The sprite atlas: one texture cut into numbered rectangles, one engine sprite per
// rectangle, and nine-slice box styles cut from some of them.
//
// The program owns its one atlas; drawing helpers take it as their first argument, and a
// panel hands it to the widgets it makes (ui/ui_panel.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "assets/sprite_rect.h"
#include "platform/engine/engine.h"

namespace torq {

class hgeSprite;

// The pieces of a box style, row by row.
enum BoxPiece : int {
  BOX_TOP_LEFT = 0,
  BOX_TOP,
  BOX_TOP_RIGHT,
  BOX_LEFT,
  BOX_MIDDLE,
  BOX_RIGHT,
  BOX_BOTTOM_LEFT,
  BOX_BOTTOM,
  BOX_BOTTOM_RIGHT,
  BOX_PIECE_COUNT,
};

class UIAtlas {
 public:
  UIAtlas();
  ~UIAtlas();
  UIAtlas(const UIAtlas&) = delete;
  UIAtlas& operator=(const UIAtlas&) = delete;

  // Loads the texture from the picture bytes and makes one sprite per rectangle over it;
  // allocates boxCount empty box styles. The rectangle table is
  // borrowed and must outlive the atlas. The sprites are made even when the picture does
  // not load (they then draw over texture 0); the result says whether it loaded.
  bool Create(Engine& engine, const SpriteRect* rectTable, std::int32_t rectTotal, std::int32_t boxTotal,
              const void* pngBytes, std::size_t pngSize);

  // Cuts style `style` from rectangle `rect` into nine corner x corner pieces. False (and
  // nothing changed) for a style or rectangle the atlas does not have or a corner below 1.
  bool DefineBox(std::int32_t style, std::int32_t rect, std::int32_t corner);

  // Frees the sprites, the box pieces and the texture and empties every field. The
  // destructor calls it; calling it again does nothing.
  void Destroy();

  // Lookups for the drawing helpers; nullptr / 0 outside the table.
  [[nodiscard]] const SpriteRect* Rect(std::int32_t index) const;
  [[nodiscard]] hgeSprite* Sprite(std::int32_t index) const;
  [[nodiscard]] hgeSprite* BoxSprite(std::int32_t style, int piece) const;
  [[nodiscard]] std::int32_t BoxCorner(std::int32_t style) const;
  [[nodiscard]] std::int32_t RectCount() const { return rectCount; }
  [[nodiscard]] std::int32_t BoxCount() const { return boxCount; }
  [[nodiscard]] HTEXTURE Texture() const { return texture; }
  [[nodiscard]] Engine* GetEngine() const { return engine; }

 private:
  Engine* engine = nullptr;
  const SpriteRect* rects = nullptr;
  HTEXTURE texture = 0;
  std::vector<std::unique_ptr<hgeSprite>> sprites;
  std::vector<std::array<std::unique_ptr<hgeSprite>, BOX_PIECE_COUNT>> boxSprites;
  std::vector<std::int32_t> boxCorner;
  std::int32_t rectCount = 0;
  std::int32_t boxCount = 0;
};

}  // namespace torq
