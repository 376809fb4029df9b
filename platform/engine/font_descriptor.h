// The text descriptor of a bitmap font:
//
//   [HGEFONT]
//   Bitmap=<page file name>
//   Char="<c>",x,y,w,h,a,c        one line per glyph: the character itself in quotes,
//   Char=<hex code>,x,y,w,h,a,c   or its code in hexadecimal
//
// x, y, w, h is the glyph's cell in the page; a is the space before the glyph and c the
// space after it (either may be negative). Lines may end in "\r\n"; other keys and blank
// lines are ignored. The font's height is that of its tallest cell.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace torq {

struct FontGlyph {
  bool defined = false;
  int x = 0, y = 0, width = 0, height = 0;
  int before = 0, after = 0;
};

struct FontDescriptor {
  std::string bitmap;
  std::array<FontGlyph, 256> glyphs{};
  int height = 0;
};

// nullopt when the header or the bitmap name is missing, a Char line is malformed (bad
// number, negative cell, code above 255), or no glyph is defined.
[[nodiscard]] std::optional<FontDescriptor> ParseFontDescriptor(std::string_view text);

}  // namespace torq
