/*
 * Draws and measures text with one sprite per defined glyph, all cut from a single texture. The
 * constructor parses the descriptor, loads the page and checks the cells before it fills the glyph
 * members, so a failure leaves the defaults, which IsValid reports as bad. Drawing goes from
 * printf to Render and from there, as from printfb, to RenderLine. RenderLine and LineWidth both
 * pick glyphs through GlyphFor, so drawn and measured widths agree.
 */
#include "platform/engine/hge_font.h"

#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

#include "platform/engine/engine_log.h"

namespace torq {
namespace {

constexpr const char* kBadFontMessage = "Internal Font has incorrect format.";

// The views point into the caller's text, which must outlive them. An empty text gives one empty
// line, and "a\n" gives two: "a" and an empty one.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t newline = text.find('\n');
    lines.push_back(text.substr(0, newline));
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  return lines;
}

}  // namespace

hgeFont::hgeFont(Engine* engine, const void* descriptor, std::size_t descriptorSize, const void* page,
                 std::size_t pageSize, bool mipmap)
    : engine_(engine) {
  if (engine_ == nullptr) return;
  std::optional<FontDescriptor> parsed;
  if (descriptor != nullptr) {
    parsed = ParseFontDescriptor(std::string_view(static_cast<const char*>(descriptor), descriptorSize));
  }
  HTEXTURE texture = parsed ? engine_->Texture_Load(page, pageSize, mipmap) : 0;
  if (texture != 0) {
    // Every glyph cell must lie inside the page.
    const int pageWidth = engine_->Texture_GetWidth(texture);
    const int pageHeight = engine_->Texture_GetHeight(texture);
    const bool inside = std::all_of(parsed->glyphs.begin(), parsed->glyphs.end(), [&](const FontGlyph& g) {
      return !g.defined || (g.x + g.width <= pageWidth && g.y + g.height <= pageHeight);
    });
    if (!inside) {
      // texture_ is still 0 here, so the destructor would not free this texture.
      engine_->Texture_Free(texture);
      texture = 0;
    }
  }
  if (texture == 0) {
    engine_->Log().WriteLine(kBadFontMessage);
    return;
  }
  texture_ = texture;
  glyphs_ = parsed->glyphs;
  height_ = parsed->height;
  for (std::size_t code = 0; code < glyphs_.size(); ++code) {
    const FontGlyph& g = glyphs_[code];
    if (g.defined) {
      sprites_[code] = std::make_unique<hgeSprite>(engine_, texture_, static_cast<float>(g.x), static_cast<float>(g.y),
                                                   static_cast<float>(g.width), static_cast<float>(g.height));
      sprites_[code]->SetColor(color_);
    }
  }
}

hgeFont::~hgeFont() {
  // The sprites hold the texture's handle, so they go before the texture is freed.
  for (auto& sprite : sprites_) sprite.reset();
  if (texture_ != 0 && engine_ != nullptr) engine_->Texture_Free(texture_);
}

void hgeFont::SetColor(std::uint32_t color) {
  color_ = color;
  for (auto& sprite : sprites_) {
    if (sprite) sprite->SetColor(color);
  }
}

// The result points into glyphs_, which RenderLine relies on to find the matching sprite.
const FontGlyph* hgeFont::GlyphFor(unsigned char c) const {
  if (glyphs_[c].defined) return &glyphs_[c];
  // A missing printable character shows as '?', so that the gap is visible; a control
  // character (a stray '\r') shows as nothing.
  if (c >= 0x20 && glyphs_['?'].defined) return &glyphs_['?'];
  return nullptr;
}

int hgeFont::LineWidth(std::string_view line) const {
  int width = 0;
  for (const char ch : line) {
    if (const FontGlyph* g = GlyphFor(static_cast<unsigned char>(ch)); g != nullptr) {
      width += g->before + g->width + g->after;
    }
  }
  return width;
}

float hgeFont::GetStringWidth(const char* text, bool multiline) const {
  if (text == nullptr || !IsValid()) return 0;
  int widest = 0;
  for (const std::string_view line : SplitLines(text)) {
    widest = std::max(widest, LineWidth(line));
    if (!multiline) break;
  }
  return static_cast<float>(widest);
}

void hgeFont::RenderLine(float x, float y, int align, std::string_view line) {
  switch (align & HGETEXT_HORZMASK) {
    case HGETEXT_RIGHT: x -= static_cast<float>(LineWidth(line)); break;
    // Centred lines start on a whole pixel, so that glyphs copy their texels exactly.
    case HGETEXT_CENTER: x -= static_cast<float>(LineWidth(line) / 2); break;
    default: break;
  }
  for (const char ch : line) {
    const auto code = static_cast<unsigned char>(ch);
    const FontGlyph* g = GlyphFor(code);
    if (g == nullptr) continue;
    x += static_cast<float>(g->before);
    // The index comes from the glyph found, not from the character: a missing character shown as
    // '?' must use sprite 63, as its own slot is null.
    sprites_[static_cast<std::size_t>(g - glyphs_.data())]->Render(x, y);
    x += static_cast<float>(g->width + g->after);
  }
}

void hgeFont::Render(float x, float y, int align, const char* text) {
  if (text == nullptr || !IsValid()) return;
  for (const std::string_view line : SplitLines(text)) {
    RenderLine(x, y, align, line);
    // An empty line draws nothing but still moves y down.
    y += static_cast<float>(height_);
  }
}

void hgeFont::printf(float x, float y, int align, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  Render(x, y, align, text.c_str());
}

void hgeFont::printfb(float x, float y, float w, float h, int align, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  if (!IsValid()) return;

  // Greedy word wrap: a line grows while it fits; it is cut at its last space (which is
  // dropped). A word wider than the box stays whole on a line of its own.
  std::vector<std::string> lines;
  for (const std::string_view paragraph : SplitLines(text)) {
    std::string line;
    std::size_t lastSpace = std::string::npos;
    // With glyphs 10 wide and w = 50, "ab cd ef" grows to "ab cd", which is 50 and fits. The next
    // space is added without a width test, then 'e' makes 70, so "ab cd" is stored and "e" starts
    // the next line.
    for (const char ch : paragraph) {
      line.push_back(ch);
      if (ch == ' ') {
        lastSpace = line.size() - 1;
        continue;
      }
      if (static_cast<float>(LineWidth(line)) > w && lastSpace != std::string::npos) {
        lines.push_back(line.substr(0, lastSpace));
        line.erase(0, lastSpace + 1);
        // The remainder starts after the last space, so this gives npos and no further cut happens
        // until a new space comes.
        lastSpace = line.find_last_of(' ');
      }
    }
    lines.push_back(line);
  }

  const float textHeight = static_cast<float>(height_) * static_cast<float>(lines.size());
  float top = y;
  switch (align & HGETEXT_VERTMASK) {
    case HGETEXT_BOTTOM: top = y + h - textHeight; break;
    // Text taller than the box gives a negative offset and starts above y. The cast keeps the
    // offset whole: h = 100 with 45 of text gives 27, not 27.5.
    case HGETEXT_MIDDLE: top = y + static_cast<float>(static_cast<int>((h - textHeight) / 2)); break;
    default: break;
  }
  float left = x;
  switch (align & HGETEXT_HORZMASK) {
    // This is only the anchor; RenderLine subtracts each line's own width from it.
    case HGETEXT_RIGHT: left = x + w; break;
    case HGETEXT_CENTER: left = x + static_cast<float>(static_cast<int>(w / 2)); break;
    default: break;
  }
  for (const std::string& line : lines) {
    RenderLine(left, top, align, line);
    top += static_cast<float>(height_);
  }
}

}  // namespace torq
