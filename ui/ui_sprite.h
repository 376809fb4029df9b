// A placed atlas picture: an anchor point, an alignment, an opacity and a hidden flag.
// Widgets and screens position every picture they show with one of these.
#pragma once

#include <cstdint>

#include "ui/ui_draw_context.h"

namespace torq {

class UIAtlas;

constexpr std::uint32_t ALIGN_NONE = 0;
constexpr std::uint32_t ALIGN_CENTRE_X = 1;
constexpr std::uint32_t ALIGN_CENTRE_Y = 2;
constexpr std::uint32_t ALIGN_RIGHT = 4;
constexpr std::uint32_t ALIGN_BOTTOM = 8;

struct UISprite {
  std::int32_t x = 0;  // anchor
  std::int32_t y = 0;
  float alpha = 1.0f;      // 1.0 normal, 0.5 the disabled look
  std::int32_t rect = -1;  // atlas rectangle; -1 for no picture
  std::uint32_t align = ALIGN_NONE;
  std::int32_t hidden = 0;
  std::int32_t left = 0;  // drawing position, derived from anchor, size and alignment
  std::int32_t top = 0;
  std::int32_t width = 0;  // from the rectangle; 0 x 0 for -1
  std::int32_t height = 0;

  UISprite() = default;
  // Takes its size from rectangle `rectIndex` of atlas (0 x 0 when there is no atlas or it
  // has no such rectangle).
  UISprite(const UIAtlas* atlas, std::int32_t rectIndex, std::int32_t anchorX, std::int32_t anchorY,
           std::uint32_t alignment = ALIGN_NONE);

  void SetPosition(std::int32_t anchorX, std::int32_t anchorY);

  // Inside the drawn rectangle: the left and top edges are in, the right edge is out and
  // the bottom edge is in (the row just below the picture still counts as on it).
  [[nodiscard]] bool Contains(std::int32_t px, std::int32_t py) const;

  void Show() { hidden = 0; }
  void Hide() { hidden = 1; }
  [[nodiscard]] bool Shown() const { return hidden == 0; }

  // Draws the picture unless hidden, at alpha x 255 x the context's alphaFactor (truncated).
  void Draw(const UIDrawContext& context) const;
};

}  // namespace torq
