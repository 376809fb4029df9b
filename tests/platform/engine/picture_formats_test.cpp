// Picture files beyond the common cases: a JPEG whose header claims more rows than its data
// holds (refused like a cut-short file, not filled with grey), and BMPs of 1, 4, 8 and 16
// bits a pixel (read exactly, as the README says) next to run-length-coded ones (refused).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine_test_support.h"
#include "platform/engine/image/image_codec.h"

namespace torq::test {
namespace {

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A BMP written from its description: file header, 40-byte information header, then the
// extra (palette or bit masks) and the rows, bottom row first, each padded to 4 bytes.
std::vector<std::uint8_t> Bmp(int width, int height, int bits, std::uint32_t compression,
                              const std::vector<std::uint8_t>& extra, const std::vector<std::uint8_t>& rows) {
  std::vector<std::uint8_t> out = {'B', 'M'};
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(extra.size());
  PutLe(out, offset + static_cast<std::uint32_t>(rows.size()), 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(width), 4);
  PutLe(out, static_cast<std::uint32_t>(height), 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(bits), 2);
  PutLe(out, compression, 4);
  PutLe(out, static_cast<std::uint32_t>(rows.size()), 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, bits <= 8 ? (1u << bits) : 0, 4);
  PutLe(out, 0, 4);
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

std::uint32_t Palette(int index) {
  return 0xFF000000u | static_cast<std::uint32_t>(index * 37 % 256) << 16 |
         static_cast<std::uint32_t>(index * 91 % 256) << 8 | static_cast<std::uint32_t>(index * 53 % 256);
}

std::vector<std::uint8_t> PaletteBytes(int colours) {
  std::vector<std::uint8_t> palette;
  for (int i = 0; i < colours; ++i) {
    const std::uint32_t c = Palette(i);
    palette.push_back(static_cast<std::uint8_t>(c));
    palette.push_back(static_cast<std::uint8_t>(c >> 8));
    palette.push_back(static_cast<std::uint8_t>(c >> 16));
    palette.push_back(0);
  }
  return palette;
}

// The index a palette picture holds at (x, y) (y counted from the top).
int IndexAt(int x, int y, int bits) { return (x * 3 + y * 5) % (1 << bits); }

std::vector<std::uint8_t> PaletteBmp(int width, int height, int bits) {
  const int rowBytes = (width * bits + 31) / 32 * 4;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(rowBytes * height), 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = rows.data() + static_cast<std::ptrdiff_t>((height - 1 - y) * rowBytes);
    for (int x = 0; x < width; ++x) {
      const int bit = x * bits;
      row[bit / 8] |= static_cast<std::uint8_t>(IndexAt(x, y, bits) << (8 - bits - bit % 8));
    }
  }
  return Bmp(width, height, bits, 0, PaletteBytes(1 << bits), rows);
}

std::uint32_t Expand(std::uint32_t value, int bits) { return (value << (8 - bits)) | (value >> (2 * bits - 8)); }

// 16 bits a pixel: 5-6-5 with bit fields, or 5-5-5 without.
std::vector<std::uint8_t> SixteenBitBmp(int width, int height, bool sixFiveFive, std::vector<std::uint32_t>& expected) {
  const int rowBytes = (width * 16 + 31) / 32 * 4;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(rowBytes * height), 0);
  expected.assign(static_cast<std::size_t>(width * height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t r = static_cast<std::uint32_t>(x * 7 + y) % 32;
      const std::uint32_t g = static_cast<std::uint32_t>(x * 3 + y * 11) % (sixFiveFive ? 64 : 32);
      const std::uint32_t b = static_cast<std::uint32_t>(y * 13 + x) % 32;
      const std::uint32_t word = sixFiveFive ? (r << 11 | g << 5 | b) : (r << 10 | g << 5 | b);
      std::uint8_t* at = rows.data() + static_cast<std::ptrdiff_t>((height - 1 - y) * rowBytes + x * 2);
      at[0] = static_cast<std::uint8_t>(word);
      at[1] = static_cast<std::uint8_t>(word >> 8);
      expected[static_cast<std::size_t>(y * width + x)] =
          0xFF000000u | Expand(r, 5) << 16 | Expand(g, sixFiveFive ? 6 : 5) << 8 | Expand(b, 5);
    }
  }
  std::vector<std::uint8_t> masks;
  if (sixFiveFive) {
    PutLe(masks, 0xF800, 4);
    PutLe(masks, 0x07E0, 4);
    PutLe(masks, 0x001F, 4);
  }
  return Bmp(width, height, 16, sixFiveFive ? 3 : 0, masks, rows);
}

TEST(PictureFormats, PaletteBmpsAreReadExactly) {
  for (const int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    const std::vector<std::uint8_t> file = PaletteBmp(13, 7, bits);
    const std::optional<image::DecodedImage> decoded = image::DecodeImage(file.data(), file.size());
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->width, 13);
    ASSERT_EQ(decoded->height, 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x)
        ASSERT_EQ(decoded->argb[static_cast<std::size_t>(y * 13 + x)] | 0xFF000000u, Palette(IndexAt(x, y, bits)))
            << x << ", " << y;
  }
}

// Every bit the file stores survives: each channel read back holds the stored value in its
// top bits (which are the bits the controller's RGB565 keeps).
TEST(PictureFormats, SixteenBitBmpsKeepEveryStoredBit) {
  for (const bool sixFiveFive : {false, true}) {
    SCOPED_TRACE(sixFiveFive ? "5-6-5" : "5-5-5");
    std::vector<std::uint32_t> expected;
    const std::vector<std::uint8_t> file = SixteenBitBmp(11, 6, sixFiveFive, expected);
    const std::optional<image::DecodedImage> decoded = image::DecodeImage(file.data(), file.size());
    ASSERT_TRUE(decoded.has_value());
    const int greenBits = sixFiveFive ? 6 : 5;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::uint32_t got = decoded->argb[i];
      const std::uint32_t want = expected[i];
      ASSERT_EQ((got >> 19) & 0x1F, (want >> 19) & 0x1F) << i;
      ASSERT_EQ((got >> (16 - greenBits)) & ((1u << greenBits) - 1),
                (want >> (16 - greenBits)) & ((1u << greenBits) - 1))
          << i;
      ASSERT_EQ((got >> 3) & 0x1F, (want >> 3) & 0x1F) << i;
    }
  }
}

// Run-length coding lets a few bytes claim a large picture, which the reader sets aside
// whole before reading a pixel: such files are refused.
TEST(PictureFormats, RunLengthCodedBmpsAreRefused) {
  // 8 bits, RLE8: each row one run of 200 pixels of colour 1, then end of picture.
  std::vector<std::uint8_t> data;
  for (int y = 0; y < 100; ++y) {
    data.insert(data.end(), {200, 1, 0, 0});
  }
  data.insert(data.end(), {0, 1});
  const std::vector<std::uint8_t> file = Bmp(200, 100, 8, 1, PaletteBytes(256), data);
  EXPECT_FALSE(image::DecodeImage(file.data(), file.size()).has_value());
}

// A JPEG whose frame header claims twice the rows its data codes, ending as a whole file
// does (with its end marker): libjpeg pads the missing rows with grey and only warns.
TEST(PictureFormats, JpegWhoseHeaderClaimsMoreRowsThanItsDataIsRefused) {
  const std::vector<std::uint8_t> whole = EncodeJpeg(160, 128, Pattern(160, 128));
  ASSERT_TRUE(image::DecodeImage(whole.data(), whole.size()).has_value());
  std::vector<std::uint8_t> claiming = whole;
  bool patched = false;
  for (std::size_t i = 2; i + 9 < claiming.size(); ++i) {
    if (claiming[i] == 0xFF && claiming[i + 1] == 0xC0) {
      claiming[i + 5] = 0x01;  // 256 rows instead of 128
      claiming[i + 6] = 0x00;
      patched = true;
      break;
    }
  }
  ASSERT_TRUE(patched);
  EXPECT_FALSE(image::DecodeImage(claiming.data(), claiming.size()).has_value());
}

}  // namespace
}  // namespace torq::test
