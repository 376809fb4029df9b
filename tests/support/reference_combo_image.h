// An independent drawing of a combo slot image, straight from the carried artwork bytes, to
// compare the program's pictures with.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"

namespace torq::testing {

// Slot draws both pictures through Text, which places each cell by Metric and paints it with Glyph
// and Blend. All blending is done in 8-bit RGB; the packing to 16 bits comes last.
struct ReferenceComboImage {
  static constexpr int kWidth = 156, kHeight = 32, kSet = 128;

  static std::int32_t Metric(int character, int field) {
    const auto table = assets::Find("comboGlyphMetrics.bin");
    // Six little-endian 32-bit fields a character, starting at the space (32), so `character` must
    // be 32 or more. Field 2 of 'A' (65) is at (33 * 6 + 2) * 4 = byte 800.
    const std::size_t at = static_cast<std::size_t>((character - 32) * 6 + field) * 4;
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b) value = value << 8 | table[at + static_cast<std::size_t>(b)];
    return static_cast<std::int32_t>(value);
  }

  static void Blend(std::uint8_t* rgb, const std::uint8_t* rgba) {
    const int a = rgba[3];
    for (int c = 0; c < 3; ++c) {
      // Each product is divided, and so rounded down, on its own: 100 under 200 with alpha 128
      // gives 49 + 100 = 149, where one division of the sum would give 150.
      const int value = rgb[c] * (255 - a) / 255 + rgba[c] * a / 255;
      rgb[c] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
    }
  }

  // Draws one glyph cell; returns nothing, clips to the picture.
  static void Glyph(std::vector<std::uint8_t>& rgb, std::span<const std::uint8_t> set, int character, int x, int y) {
    const int sx = Metric(character, 0), sy = Metric(character, 1), w = Metric(character, 2), h = Metric(character, 3);
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        if (x + col < 0 || x + col >= kWidth || y + row < 0 || y + row >= kHeight) continue;
        Blend(&rgb[static_cast<std::size_t>(((y + row) * kWidth + x + col) * 3)],
              &set[static_cast<std::size_t>(((sy + row) * kSet + sx + col) * 4)]);
      }
  }

  static void Text(std::vector<std::uint8_t>& rgb, const char* setName, const std::string& text, int x, int y) {
    const auto set = assets::Find(setName);
    const auto advance = [](int c) { return Metric(c, 4) + Metric(c, 2) + Metric(c, 5); };
    const int ellipsis = 3 * advance('.');
    for (const char c : text) {
      // Room for three dots is kept before every character, the last one included. With dots 4
      // wide the limit is 154 - 12 = 142: a character 10 wide is drawn at x = 131, but at 132 the
      // dots replace it and the rest.
      if (x + advance(c) >= 154 - ellipsis) {
        for (int dot = 0; dot < 3; ++dot) {
          // Unlike other characters, a dot does not add field 5 after itself.
          x += Metric('.', 4);
          Glyph(rgb, set, '.', x, y);
          x += Metric('.', 2);
        }
        return;
      }
      x += Metric(c, 4);
      Glyph(rgb, set, c, x, y);
      x += Metric(c, 2) + Metric(c, 5);
    }
  }

  // The 20480 bytes of one slot image: A, B (RGB565 high byte first), 512 zeros.
  static std::vector<std::uint8_t> Slot(const std::string& title, const std::string& name) {
    std::vector<std::uint8_t> slot(20480, 0);
    const char* overlays[2] = {"comboOverlayA.rgba", "comboOverlayB.rgba"};
    for (int image = 0; image < 2; ++image) {
      std::vector<std::uint8_t> rgb(kWidth * kHeight * 3, 0);
      Text(rgb, "comboTitleGlyphs.rgba", title, 18, 3);
      Text(rgb, "comboNameGlyphs.rgba", name, 7, 16);
      const auto overlay = assets::Find(overlays[image]);
      for (int p = 0; p < kWidth * kHeight; ++p) {
        std::uint8_t* px = &rgb[static_cast<std::size_t>(p * 3)];
        // The overlay goes on after both texts, so it covers them where it is opaque.
        Blend(px, &overlay[static_cast<std::size_t>(p * 4)]);
        // Red 255, green 128, blue 8 pack to 0xF800 | 0x0400 | 0x0001 = 0xFC01, stored as FC 01.
        const unsigned value = (px[0] & 0xF8u) << 8 | (px[1] & 0xFCu) << 3 | px[2] >> 3;
        slot[static_cast<std::size_t>(image * 9984 + p * 2)] = static_cast<std::uint8_t>(value >> 8);
        slot[static_cast<std::size_t>(image * 9984 + p * 2 + 1)] = static_cast<std::uint8_t>(value);
      }
    }
    return slot;
  }
};

}  // namespace torq::testing
