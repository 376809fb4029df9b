// Feeds arbitrary text to the bitmap-font descriptor parser: it must neither crash nor read
// outside the text, and a descriptor it accepts must describe a usable font.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/font_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto font = torq::ParseFontDescriptor(text);
  if (!font) return 0;
  if (font->bitmap.empty() || font->bitmap.size() > size) __builtin_trap();
  int tallest = 0;
  bool anyGlyph = false;
  for (const torq::FontGlyph& glyph : font->glyphs) {
    if (!glyph.defined) continue;
    anyGlyph = true;
    if (glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0) __builtin_trap();
    if (glyph.height > tallest) tallest = glyph.height;
  }
  if (!anyGlyph || font->height != tallest) __builtin_trap();
  return 0;
}
