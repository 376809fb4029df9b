/*
 * Turns a font's descriptor text into a table of 256 glyph records indexed by character code, plus
 * a page name and a line height. ParseFontDescriptor walks the text line by line and hands each
 * Char line to ParseGlyph, which fills one slot with the help of ParseInt. The parse is all or
 * nothing: one bad Char line discards the font built so far.
 */
#include "platform/engine/font_descriptor.h"

#include <charconv>
#include <vector>

namespace torq {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Accepts a field only if the number uses it up to its end after trimming. In base 10 "12a" stops
// at the 'a' and fails, while in base 16 it gives 298.
bool ParseInt(std::string_view text, int base, int& value) {
  text = Trim(text);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value, base);
  return error == std::errc{} && ptr == end;
}

// "<c>",x,y,w,h,a,c or <hex>,x,y,w,h,a,c: the part after "Char=".
bool ParseGlyph(std::string_view text, FontDescriptor& font) {
  int code = 0;
  std::string_view rest;
  if (!text.empty() && text.front() == '"') {
    // The character sits at a fixed index, so a quote or a comma can itself be the glyph without
    // escaping.
    if (text.size() < 4 || text[2] != '"' || text[3] != ',') return false;
    code = static_cast<unsigned char>(text[1]);
    rest = text.substr(4);
  } else {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || !ParseInt(text.substr(0, comma), 16, code)) return false;
    rest = text.substr(comma + 1);
  }
  if (code < 0 || code > 255) return false;

  int values[6] = {};
  for (int i = 0; i < 6; ++i) {
    const std::size_t comma = rest.find(',');
    // The sixth field takes all that is left, so a seventh value makes ParseInt fail at its comma.
    const std::string_view field = i < 5 ? rest.substr(0, comma) : rest;
    if ((i < 5 && comma == std::string_view::npos) || !ParseInt(field, 10, values[i])) return false;
    if (i < 5) rest.remove_prefix(comma + 1);
  }
  FontGlyph& glyph = font.glyphs[static_cast<std::size_t>(code)];
  glyph.defined = true;
  glyph.x = values[0];
  glyph.y = values[1];
  glyph.width = values[2];
  glyph.height = values[3];
  glyph.before = values[4];
  glyph.after = values[5];
  return glyph.x >= 0 && glyph.y >= 0 && glyph.width >= 0 && glyph.height >= 0;
}

}  // namespace

std::optional<FontDescriptor> ParseFontDescriptor(std::string_view text) {
  FontDescriptor font;
  bool header = false;
  bool anyGlyph = false;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = Trim(text.substr(0, newline));
    // On the last line newline may be npos, and npos + 1 wraps to 0: the text would not shrink and
    // the loop would never end.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.empty()) continue;
    if (!header) {
      if (line != "[HGEFONT]") return std::nullopt;
      header = true;
    } else if (line.starts_with("Bitmap=")) {
      font.bitmap = std::string(Trim(line.substr(7)));
    } else if (line.starts_with("Char=")) {
      if (!ParseGlyph(line.substr(5), font)) return std::nullopt;
      anyGlyph = true;
    }
  }
  if (!header || font.bitmap.empty() || !anyGlyph) return std::nullopt;
  for (const FontGlyph& glyph : font.glyphs) {
    if (glyph.defined && glyph.height > font.height) font.height = glyph.height;
  }
  return font;
}

}  // namespace torq
