/*
 * Turns a font into a packed page of equally tall character cells, and turns that page into a
 * picture, a text descriptor or a binary metrics table. Rendering takes two passes: the first
 * rasterises the characters and finds the common line height, the second builds the cells and
 * places them row by row. The three outputs read the finished page alone, so they agree on
 * positions and spacing. Measuring a text opens the font in the same way but needs no page.
 */
#include "tools/assetc/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <memory>

#include "device/little_endian.h"

namespace torq::assetc {
namespace {

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// A FreeType face opened and set to one pixel size. The face is declared after the library so
// that it is closed first.
struct SizedFace {
  LibraryPtr library;
  FacePtr face;
};

// Each handle goes to its owner as soon as it exists, so a failure at a later step still releases
// what was opened before it.
bool OpenSizedFace(const std::string& fontPath, int pixelSize, SizedFace& sized, std::string& error) {
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) {
    error = "FreeType could not start";
    return false;
  }
  sized.library.reset(rawLibrary);
  FT_Face rawFace = nullptr;
  if (FT_New_Face(sized.library.get(), fontPath.c_str(), 0, &rawFace) != 0) {
    error = fontPath + ": not a font FreeType can open";
    return false;
  }
  sized.face.reset(rawFace);
  // A width of 0 tells FreeType to use the same size as the height.
  if (FT_Set_Pixel_Sizes(sized.face.get(), 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    error = fontPath + ": cannot be set to the pixel size";
    return false;
  }
  return true;
}

struct RawGlyph {
  int left = 0, top = 0;  // bitmap offset from the pen position on the baseline
  int width = 0, rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
};

// Gives 300 -> 512, leaves 512 as it is, and returns 1 for values of 1 or less.
int NextPowerOfTwo(int value) {
  int result = 1;
  while (result < value) result *= 2;
  return result;
}

// Negative values keep their two's complement bits: -1 is stored as FF FF FF FF.
void AppendLittleEndian32(std::vector<std::uint8_t>& out, std::int32_t value) {
  out.resize(out.size() + 4);
  StoreLE32(out.data() + out.size() - 4, static_cast<std::uint32_t>(value));
}

}  // namespace

bool RenderGlyphPage(const std::string& fontPath, int pixelSize, int pageWidth, int fixedHeight, int padding,
                     GlyphPage& page, std::string& error) {
  SizedFace sized;
  if (!OpenSizedFace(fontPath, pixelSize, sized, error)) return false;
  const FacePtr& face = sized.face;

  // The rasters are kept until the end of the first pass, because no cell can be built before the
  // largest ascent and descent are known.
  std::vector<RawGlyph> raw(kGlyphCount);
  int ascent = 0;
  int descent = 0;
  for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
    const FT_UInt index = FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(code));
    if (index == 0) {
      error = fontPath + ": has no glyph for character " + std::to_string(code);
      return false;
    }
    // Light hinting keeps the shapes of the face and only snaps heights to the pixel grid,
    // which is what small UI text needs to stay crisp.
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_TARGET_LIGHT) != 0 ||
        FT_Render_Glyph(face.get()->glyph, FT_RENDER_MODE_NORMAL) != 0) {
      error = fontPath + ": cannot render character " + std::to_string(code);
      return false;
    }
    // FreeType reuses this slot for the next character, so everything needed later is copied out
    // of it here.
    const FT_GlyphSlot slot = face.get()->glyph;
    RawGlyph& glyph = raw[static_cast<std::size_t>(code - kFirstGlyph)];
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.rows = static_cast<int>(slot->bitmap.rows);
    // FreeType advances are in 1/64 pixel; adding 32 rounds to the nearest pixel: 600 (9.375
    // pixels) gives 632 >> 6 = 9.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
    for (int row = 0; row < glyph.rows; ++row) {
      // Rows in the bitmap are pitch bytes apart, which can be more than the width, while the copy
      // is packed without padding.
      const unsigned char* source = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
      std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
    }
    // Blank characters have no ink and must not influence the line height. For the others, top is
    // the height above the baseline: top 8 with 11 rows reaches 3 rows below it.
    if (glyph.rows > 0) {
      ascent = std::max(ascent, glyph.top);
      descent = std::max(descent, glyph.rows - glyph.top);
    }
  }

  page = GlyphPage{};
  page.lineHeight = ascent + descent;
  page.pageWidth = pageWidth;
  int penX = padding;
  int penY = padding;
  for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
    const RawGlyph& glyph = raw[static_cast<std::size_t>(code - kFirstGlyph)];
    GlyphCell cell;
    cell.code = code;
    cell.height = page.lineHeight;
    if (glyph.width == 0 || glyph.rows == 0) {
      // A blank character (the space) is a transparent cell as wide as its advance.
      cell.width = std::max(glyph.advance, 1);
      cell.spaceBefore = 0;
      // Normally 0. An advance of 0 gets a cell 1 wide and -1 here, so the pen still moves by the
      // advance in total.
      cell.spaceAfter = glyph.advance - cell.width;
    } else {
      cell.width = glyph.width;
      cell.spaceBefore = glyph.left;
      // Space before, width and space after add up to the advance: advance 9, left 1 and width 7
      // leave 1. Either space can be negative when the ink overhangs.
      cell.spaceAfter = glyph.advance - glyph.left - glyph.width;
    }
    cell.coverage.assign(static_cast<std::size_t>(cell.width) * cell.height, 0);
    // Puts the baseline on the same row in every cell: with ascent 12, a glyph whose top is 8
    // starts at row 4.
    const int top = ascent - glyph.top;
    for (int row = 0; row < glyph.rows; ++row) {
      const int y = top + row;
      if (y < 0 || y >= cell.height) continue;
      for (int column = 0; column < glyph.width; ++column) {
        cell.coverage[static_cast<std::size_t>(y) * cell.width + column] =
            glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column];
      }
    }
    // Starts a new row when the cell and the padding to its right would cross the page edge: at
    // width 256 and padding 1, a cell 6 wide at x = 250 needs 257 and wraps.
    if (penX + cell.width + padding > pageWidth) {
      penX = padding;
      penY += page.lineHeight + padding;
    }
    cell.x = penX;
    cell.y = penY;
    penX += cell.width + padding;
    page.cells.push_back(std::move(cell));
  }
  // The pen is at the top of the last row, so that row and the bottom padding are added: 81 + 15 +
  // 1 = 97 gives a page 128 high unless the height is fixed.
  const int needed = penY + page.lineHeight + padding;
  page.pageHeight = fixedHeight > 0 ? fixedHeight : NextPowerOfTwo(needed);
  if (needed > page.pageHeight) {
    error = fontPath + ": the characters do not fit into " + std::to_string(pageWidth) + " x " +
            std::to_string(page.pageHeight) + " pixels";
    return false;
  }
  return true;
}

// Sums in 1/64 pixel and converts once at the end, so rounding does not build up over the text. An
// empty text measures 0; on failure the width is not written.
bool MeasureText(const std::string& fontPath, int pixelSize, const std::string& text, double& width,
                 std::string& error) {
  SizedFace sized;
  if (!OpenSizedFace(fontPath, pixelSize, sized, error)) return false;
  const FacePtr& face = sized.face;
  long total = 0;
  FT_UInt previous = 0;
  for (const char c : text) {
    // The cast keeps a byte above 127 from turning into a negative, and then huge, character code.
    const FT_UInt index = FT_Get_Char_Index(face.get(), static_cast<unsigned char>(c));
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_TARGET_LIGHT) != 0) {
      error = fontPath + ": cannot load a glyph";
      return false;
    }
    // Kerning needs a pair, so the first character has none. An index of 0, the font's missing
    // glyph, does not start a pair either.
    if (previous != 0 && FT_HAS_KERNING(face.get())) {
      FT_Vector kerning{};
      if (FT_Get_Kerning(face.get(), previous, index, FT_KERNING_UNFITTED, &kerning) == 0) total += kerning.x;
    }
    total += face.get()->glyph->advance.x;
    previous = index;
  }
  width = static_cast<double>(total) / 64.0;
  return true;
}

// Pixels outside the ink get the colour too, with alpha 0, so filtering at the edge of a letter
// blends in no other colour.
Image GlyphPageImage(const GlyphPage& page, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  Image image(page.pageWidth, page.pageHeight);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* pixel = image.Pixel(x, y);
      pixel[0] = red;
      pixel[1] = green;
      pixel[2] = blue;
    }
  }
  for (const GlyphCell& cell : page.cells) {
    for (int y = 0; y < cell.height; ++y) {
      for (int x = 0; x < cell.width; ++x) {
        image.Pixel(cell.x + x, cell.y + y)[3] = cell.coverage[static_cast<std::size_t>(y) * cell.width + x];
      }
    }
  }
  return image;
}

// Digits and letters are written in quotes, other characters as two hex digits: A becomes "A" and
// the comma becomes 2C, so a comma in a line is always a separator.
std::string FontDescriptor(const GlyphPage& page, const std::string& bitmapName) {
  std::string text = "[HGEFONT]\n";
  text += "Bitmap=" + bitmapName + "\n";
  for (const GlyphCell& cell : page.cells) {
    const bool plain = (cell.code >= '0' && cell.code <= '9') || (cell.code >= 'A' && cell.code <= 'Z') ||
                       (cell.code >= 'a' && cell.code <= 'z');
    char code[16];
    if (plain) {
      std::snprintf(code, sizeof code, "\"%c\"", cell.code);
    } else {
      std::snprintf(code, sizeof code, "%02X", cell.code);
    }
    char line[128];
    std::snprintf(line, sizeof line, "Char=%s,%d,%d,%d,%d,%d,%d\n", code, cell.x, cell.y, cell.width, cell.height,
                  cell.spaceBefore, cell.spaceAfter);
    text += line;
  }
  return text;
}

// The character code is not stored, so a reader finds an entry by its position: at 24 bytes each,
// A (65) in a page from 32 on starts at 33 * 24 = 792.
std::vector<std::uint8_t> GlyphMetricsTable(const GlyphPage& page) {
  std::vector<std::uint8_t> table;
  for (const GlyphCell& cell : page.cells) {
    AppendLittleEndian32(table, cell.x);
    AppendLittleEndian32(table, cell.y);
    AppendLittleEndian32(table, cell.width);
    AppendLittleEndian32(table, cell.height);
    AppendLittleEndian32(table, cell.spaceBefore);
    AppendLittleEndian32(table, cell.spaceAfter);
  }
  return table;
}

}  // namespace torq::assetc
