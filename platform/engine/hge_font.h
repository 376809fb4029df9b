// A bitmap font built from memory: a text descriptor (font_descriptor.h) and the PNG page
// that holds the glyphs.
//
// A font whose descriptor or page is bad logs "Internal Font has incorrect format." and is
// still a font: it draws nothing, measures every text as 0 wide and has height 0
// (IsValid() tells). The program then runs on without its text rather than stopping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/font_descriptor.h"
#include "platform/engine/hge_sprite.h"
#include "platform/log/printf_format.h"

namespace torq {

// Vertical placement for printfb, combined with a horizontal HGETEXT_ alignment.
constexpr int HGETEXT_HORZMASK = 0x03;
constexpr int HGETEXT_TOP = 0x00;
constexpr int HGETEXT_BOTTOM = 0x04;
constexpr int HGETEXT_MIDDLE = 0x08;
constexpr int HGETEXT_VERTMASK = 0x0C;

class hgeFont {
 public:
  hgeFont(Engine* engine, const void* descriptor, std::size_t descriptorSize, const void* page, std::size_t pageSize,
          bool mipmap = false);
  ~hgeFont();
  hgeFont(const hgeFont&) = delete;
  hgeFont& operator=(const hgeFont&) = delete;

  [[nodiscard]] bool IsValid() const { return texture_ != 0; }

  // Draws text with its first line's top at y; x is the left edge, the right edge or the
  // centre of each line (HGETEXT_LEFT, _RIGHT, _CENTER). "\n" starts a new line one font
  // height lower. A printable character the font lacks is drawn as '?' (skipped when the
  // font has no '?'); a control character it lacks is skipped.
  void Render(float x, float y, int align, const char* text);
  void printf(float x, float y, int align, const char* format, ...) __attribute__((format(TORQ_PRINTF_FORMAT, 5, 6)));
  // Text word-wrapped to the box's width (a word wider than the box gets a line of its own)
  // and placed in the box: horizontally by HGETEXT_LEFT/_RIGHT/_CENTER, vertically by
  // HGETEXT_TOP/_BOTTOM/_MIDDLE.
  void printfb(float x, float y, float w, float h, int align, const char* format, ...)
      __attribute__((format(TORQ_PRINTF_FORMAT, 7, 8)));

  void SetColor(std::uint32_t color);
  [[nodiscard]] std::uint32_t GetColor() const { return color_; }

  // Width of the widest line (of the first line only when multiline is false).
  [[nodiscard]] float GetStringWidth(const char* text, bool multiline = true) const;
  [[nodiscard]] float GetHeight() const { return static_cast<float>(height_); }

 private:
  [[nodiscard]] const FontGlyph* GlyphFor(unsigned char c) const;
  [[nodiscard]] int LineWidth(std::string_view line) const;
  void RenderLine(float x, float y, int align, std::string_view line);

  Engine* engine_;
  HTEXTURE texture_ = 0;
  std::array<FontGlyph, 256> glyphs_{};
  std::array<std::unique_ptr<hgeSprite>, 256> sprites_{};
  int height_ = 0;
  std::uint32_t color_ = 0xFFFFFFFF;
};

}  // namespace torq
