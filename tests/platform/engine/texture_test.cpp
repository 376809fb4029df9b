// Textures from PNG, JPEG and BMP bytes and files, their pixels through Texture_Lock, and
// the files that must be refused without harm.
#include <gtest/gtest.h>
#include <png.h>

#include <random>

#include <sys/stat.h>

#include "engine_test_support.h"
#include "platform/engine/hge_sprite.h"

namespace torq::test {
namespace {

using TextureTest = HeadlessEngineTest;

// Reads the size and copies the pixels out row by row, so a test can compare them after the
// texture is unlocked. A failed lock gives an empty vector, which makes a comparison fail instead
// of reading through null.
std::vector<std::uint32_t> Locked(HeadlessEngine& engine, HTEXTURE texture) {
  const int w = engine.Texture_GetWidth(texture);
  const int h = engine.Texture_GetHeight(texture);
  const std::uint32_t* pixels = engine.Texture_Lock(texture, true);
  std::vector<std::uint32_t> copy;
  if (pixels != nullptr) copy.assign(pixels, pixels + static_cast<std::ptrdiff_t>(w) * h);
  engine.Texture_Unlock(texture);
  return copy;
}

TEST_F(TextureTest, RgbaPngGivesItsPixelsAsArgb) {
  // The alphas differ on purpose. 0x01ABCDEF shows that colours are not multiplied by alpha on
  // loading: at alpha 1 its channels would all shrink to 0 or 1.
  const std::vector<std::uint32_t> pixels = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFF123456, 0x01ABCDEF};
  const std::vector<std::uint8_t> png = EncodePngArgb(3, 2, pixels);
  const HTEXTURE texture = engine.Texture_Load(png.data(), png.size());
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(engine.Texture_GetWidth(texture), 3);
  EXPECT_EQ(engine.Texture_GetHeight(texture), 2);
  // With the second argument true the answer must be the same 3 x 2, so a size that is no power of
  // two is not padded.
  EXPECT_EQ(engine.Texture_GetWidth(texture, true), 3);
  EXPECT_EQ(engine.Texture_GetHeight(texture, true), 2);
  EXPECT_EQ(Locked(engine, texture), pixels);
}

struct PngCase {
  const char* name;
  PngRecipe recipe;
  std::vector<std::uint32_t> expected;
};

TEST_F(TextureTest, EveryPngColourTypeBecomesEightBitArgb) {
  // Each recipe gives width, height, colour type, bit depth, packed row bytes, palette triples and
  // palette alphas. In the first case index 0 is 10, 20, 30 with alpha 0x40, hence 0x400A141E, and
  // index 1 has no alpha entry, so it is opaque. Low depths pack the leftmost pixel in the high
  // bits: 0b00011011 holds the indices 0, 1, 2, 3. Sixteen-bit samples come down to their high
  // byte, 0xABCD to 0xAB.
  const std::vector<PngCase> cases = {
      {"palette with transparency",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {10, 20, 30, 200, 210, 220}, {0x40}},
       {0x400A141E, 0xFFC8D2DC}},
      {"2-bit palette",
       {4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b00011011}, {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}, {}},
       {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"8-bit grey", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x7F}, {}, {}}, {0xFF000000, 0xFF7F7F7F}},
      {"1-bit grey",
       {8, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}, {}, {}},
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
      {"16-bit grey", {1, 1, PNG_COLOR_TYPE_GRAY, 16, {0xAB, 0xCD}, {}, {}}, {0xFFABABAB}},
      {"grey with alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x10, 0x20}, {}, {}}, {0x20101010}},
      {"8-bit RGB", {1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}}, {0xFF010203}},
      {"16-bit RGBA", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x11, 0, 0x22, 0, 0x33, 0, 0x44, 0}, {}, {}}, {0x44112233}},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> png = EncodePng(c.recipe);
    const HTEXTURE texture = engine.Texture_Load(png.data(), png.size());
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(Locked(engine, texture), c.expected);
    engine.Texture_Free(texture);
  }
}

TEST_F(TextureTest, InterlacedPngDecodesLikeAPlainOne) {
  const std::vector<std::uint32_t> pixels = Pattern(13, 9);
  // The final true asks for interlacing. Neither 13 nor 9 is a multiple of 8, so the interlace
  // passes also meet incomplete 8 x 8 tiles at the right and bottom edges.
  PngRecipe recipe{13, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}, {}, {}, true};
  for (const std::uint32_t p : pixels) {
    // PNG stores red, green, blue, alpha, while the pixels hold alpha in the top byte: 0x80FF0000
    // becomes FF 00 00 80.
    recipe.rows.insert(recipe.rows.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                           static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
  }
  const std::vector<std::uint8_t> png = EncodePng(recipe);
  const HTEXTURE texture = engine.Texture_Load(png.data(), png.size());
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(Locked(engine, texture), pixels);
}

TEST_F(TextureTest, JpegDecodesCloseToItsSource) {
  // Flat colour blocks survive JPEG's compression almost unchanged.
  std::vector<std::uint32_t> pixels(32 * 16);
  for (int y = 0; y < 16; ++y) {
    // The colours meet at x = 16, a multiple of both 8 and 16, so no JPEG block mixes the two even
    // where colour is stored at half resolution.
    for (int x = 0; x < 32; ++x) pixels[static_cast<std::size_t>(y * 32 + x)] = x < 16 ? 0xFFC03020 : 0xFF2050D0;
  }
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(32, 16, pixels);
  const HTEXTURE texture = engine.Texture_Load(jpeg.data(), jpeg.size());
  ASSERT_NE(texture, 0u);
  ASSERT_EQ(engine.Texture_GetWidth(texture), 32);
  ASSERT_EQ(engine.Texture_GetHeight(texture), 16);
  const std::vector<std::uint32_t> decoded = Locked(engine, texture);
  // The samples are the first pixel, row 0 column 17 in the blue half, row 5 column 3 in the red
  // half, and the very last pixel.
  for (const int index : {0, 17, 5 * 32 + 3, 15 * 32 + 31}) {
    const std::uint32_t got = decoded[static_cast<std::size_t>(index)];
    const std::uint32_t want = pixels[static_cast<std::size_t>(index)];
    // JPEG carries no alpha, so it must be exactly opaque. Only the colour channels get a
    // tolerance for the lossy compression.
    EXPECT_EQ(got >> 24, 0xFFu);
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 6) << index;
    }
  }
}

TEST_F(TextureTest, GreyJpegBecomesGreyArgb) {
  // The expected grey is 0x80, the value of the green byte. A brightness-weighted conversion of
  // this colour would give about 75 instead.
  const std::vector<std::uint32_t> pixels(16 * 16, 0xFF008000);
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(16, 16, pixels, true);
  const HTEXTURE texture = engine.Texture_Load(jpeg.data(), jpeg.size());
  ASSERT_NE(texture, 0u);
  // The picture is flat, so one pixel from the interior (row 6, column 4) speaks for the rest. Its
  // level may drift by 2, but the three channels must be equal to each other.
  const std::uint32_t got = Locked(engine, texture)[100];
  EXPECT_EQ(got >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>(got & 0xFF), 0x80, 2);
  EXPECT_EQ((got >> 16) & 0xFF, got & 0xFF);
  EXPECT_EQ((got >> 8) & 0xFF, got & 0xFF);
}

TEST_F(TextureTest, CmykJpegBecomesRgb) {
  // Left half red, right half grey, stored inverted: 255 is no ink.
  std::vector<std::uint8_t> cmyk;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (x < 8) {
        // No cyan, full magenta, full yellow and no black make red. With inverted values each
        // channel is ink times black over 255: red 255 * 255 / 255 = 255, green and blue 0. The
        // grey half gives 255 * 128 / 255 = 128, which is 0x80.
        cmyk.insert(cmyk.end(), {255, 0, 0, 255});
      } else {
        cmyk.insert(cmyk.end(), {255, 255, 255, 128});
      }
    }
  }
  const std::vector<std::uint8_t> jpeg = EncodeJpegCmyk(16, 16, cmyk);
  const HTEXTURE texture = engine.Texture_Load(jpeg.data(), jpeg.size());
  ASSERT_NE(texture, 0u);
  const std::vector<std::uint32_t> pixels = Locked(engine, texture);
  // Allows 6 steps of compression error in each colour channel but none in alpha.
  const auto near = [](std::uint32_t got, std::uint32_t want) {
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 6);
    }
    EXPECT_EQ(got >> 24, 0xFFu);
  };
  // Both samples are in row 3, at columns 2 and 13, away from the colour change at column 8.
  near(pixels[3 * 16 + 2], 0xFFFF0000);
  near(pixels[3 * 16 + 13], 0xFF808080);
}

TEST_F(TextureTest, BmpDecodesExactly) {
  const std::vector<std::uint32_t> pixels = Pattern(7, 5);  // odd width: padded rows
  // At three bytes a pixel a row of 7 takes 21 bytes and is padded to 24. A decoder that ignored
  // the padding would shift the rows after the first, which the exact comparison would show.
  const std::vector<std::uint8_t> bmp = EncodeBmp(7, 5, pixels);
  const HTEXTURE texture = engine.Texture_Load(bmp.data(), bmp.size());
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(Locked(engine, texture), pixels);
}

TEST_F(TextureTest, ProgressiveJpegDecodesLikeABaselineOne) {
  const std::vector<std::uint32_t> pixels = Pattern(40, 24);
  const std::vector<std::uint8_t> baseline = EncodeJpeg(40, 24, pixels);
  const std::vector<std::uint8_t> progressive = EncodeJpeg(40, 24, pixels, false, true);
  // Guards the test itself: if both calls gave the same file, the comparison below would prove
  // nothing about progressive decoding.
  ASSERT_NE(baseline, progressive);
  const HTEXTURE a = engine.Texture_Load(baseline.data(), baseline.size());
  const HTEXTURE b = engine.Texture_Load(progressive.data(), progressive.size());
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  // The two results are compared with each other, not with the source, because the compression
  // loss is common to both and only the order of the stored data should differ.
  const std::vector<std::uint32_t> fromBaseline = Locked(engine, a);
  const std::vector<std::uint32_t> fromProgressive = Locked(engine, b);
  // Must stop the test on a mismatch, since the loop indexes both vectors by the length of one.
  ASSERT_EQ(fromProgressive.size(), fromBaseline.size());
  for (std::size_t i = 0; i < fromBaseline.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      ASSERT_NEAR(static_cast<int>((fromProgressive[i] >> shift) & 0xFF),
                  static_cast<int>((fromBaseline[i] >> shift) & 0xFF), 2)
          << i;
    }
  }
}

TEST_F(TextureTest, ThirtyTwoBitBmpKeepsItsAlpha) {
  std::vector<std::uint32_t> pixels = Pattern(5, 3);
  // One pixel is half transparent, and the last of the first row is fully transparent white. Its
  // colour must survive although it would be invisible when drawn.
  pixels[0] = 0x80102030;
  pixels[4] = 0x00FFFFFF;
  const std::vector<std::uint8_t> bmp = EncodeBmp(5, 3, pixels, 32);
  const HTEXTURE texture = engine.Texture_Load(bmp.data(), bmp.size());
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(Locked(engine, texture), pixels);
}

// Highly compressible pictures are small files for their size: the checks that refuse a
// small file claiming a large picture must let these through.
TEST_F(TextureTest, LargeFlatPicturesInSmallFilesStillLoad) {
  // 4096 x 1024 is 4,194,304 pixels, or 16 MiB as ARGB, while one repeated colour shrinks to very
  // little in PNG and JPEG.
  const std::vector<std::uint32_t> flat(std::size_t{4096} * 1024, 0xFF336699);
  const std::vector<std::uint8_t> png = EncodePngArgb(4096, 1024, flat);
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(4096, 1024, flat);
  const std::vector<std::uint8_t> bmp = EncodeBmp(4096, 1024, flat);
  for (const auto* file : {&png, &jpeg, &bmp}) {
    // The checks here don't end the test, so one refused format doesn't hide the others. Freeing
    // handle 0 after a failed load is harmless, as BadHandlesAreHarmless checks.
    const HTEXTURE texture = engine.Texture_Load(file->data(), file->size());
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(engine.Texture_GetWidth(texture), 4096);
    engine.Texture_Free(texture);
  }
}

// The JPEG with an Exif block recording `orientation` right after its start marker.
std::vector<std::uint8_t> WithExifOrientation(const std::vector<std::uint8_t>& jpeg, int orientation, bool bigEndian) {
  // Offsets inside the block count from the byte-order mark that follows these six bytes, not from
  // the start of the segment.
  std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
  const auto u16 = [&](unsigned v) {
    if (bigEndian) {
      exif.insert(exif.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    } else {
      exif.insert(exif.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    }
  };
  // The comma operator fixes the order of the two writes: high half first when big-endian, low
  // half first otherwise.
  const auto u32 = [&](unsigned v) { bigEndian ? (u16(v >> 16), u16(v & 0xFFFF)) : (u16(v & 0xFFFF), u16(v >> 16)); };
  exif.insert(exif.end(),
              {static_cast<std::uint8_t>(bigEndian ? 'M' : 'I'), static_cast<std::uint8_t>(bigEndian ? 'M' : 'I')});
  u16(42);
  u32(8);  // the first directory follows the header
  u16(2);  // two entries: another tag first, then the orientation
  // Tag, type, count and value make a 12-byte entry. A reader has to step over this one to reach
  // the orientation, so looking at the first entry alone is not enough.
  u16(0x010F), u16(2), u32(4), u32(0x41424300);
  // A single 16-bit value sits in the first two bytes of the four-byte value field in either byte
  // order; the zero fills the rest.
  u16(0x0112), u16(3), u32(1), u16(static_cast<unsigned>(orientation)), u16(0);
  // A next-directory offset of zero ends the list.
  u32(0);
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  // The segment length counts its own two bytes but not the marker: 44 bytes of Exif give 46. It
  // is big-endian whatever byte order the Exif block uses.
  const std::size_t length = exif.size() + 2;
  out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
  out.insert(out.end(), exif.begin(), exif.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// Phone photos are stored as the sensor saw them; their Exif orientation turns them upright.
TEST_F(TextureTest, JpegStandsUprightByItsExifOrientation) {
  // 48 x 32, grey with a red 16 x 16 block in the top-left corner.
  std::vector<std::uint32_t> pixels(48 * 32, 0xFF808080);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) pixels[static_cast<std::size_t>(y * 48 + x)] = 0xFFFF0000;
  }
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(48, 32, pixels);
  enum Corner { TopLeft, TopRight, BottomRight, BottomLeft };
  // Orientations 5 to 8 swap the sides, so 48 x 32 becomes 32 x 48. For 6 the stored picture is
  // turned a quarter clockwise, which takes the red block from top left to top right. The cases
  // mix both byte orders, and 9 must act like 1.
  const struct {
    int orientation;
    bool bigEndian;
    int width, height;
    Corner red;
  } cases[] = {
      {1, true, 48, 32, TopLeft},     {2, true, 48, 32, TopRight},    {3, false, 48, 32, BottomRight},
      {4, true, 48, 32, BottomLeft},  {5, false, 32, 48, TopLeft},    {6, true, 32, 48, TopRight},
      {7, true, 32, 48, BottomRight}, {8, false, 32, 48, BottomLeft}, {9, true, 48, 32, TopLeft},  // not a valid value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::vector<std::uint8_t> tagged = WithExifOrientation(jpeg, c.orientation, c.bigEndian);
    const HTEXTURE texture = engine.Texture_Load(tagged.data(), tagged.size());
    ASSERT_NE(texture, 0u);
    ASSERT_EQ(engine.Texture_GetWidth(texture), c.width);
    ASSERT_EQ(engine.Texture_GetHeight(texture), c.height);
    // The size asked for with true is also the upright one, not the size stored in the file.
    ASSERT_EQ(engine.Texture_GetWidth(texture, true), c.width);
    const std::vector<std::uint32_t> got = Locked(engine, texture);
    // Probes 4 pixels in from both edges of a corner, well inside a 16-pixel block; at width 48
    // the right-hand probe is x = 43. The grey of 128 fails both thresholds, so compression error
    // can't make it pass for red.
    const auto redAt = [&](Corner corner) {
      const int x = corner == TopLeft || corner == BottomLeft ? 4 : c.width - 5;
      const int y = corner == TopLeft || corner == TopRight ? 4 : c.height - 5;
      const std::uint32_t p = got[static_cast<std::size_t>(y * c.width + x)];
      return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60;
    };
    // Looks at all four corners, so a picture with red in the right corner and also in a wrong one
    // fails.
    for (const Corner corner : {TopLeft, TopRight, BottomRight, BottomLeft}) {
      EXPECT_EQ(redAt(corner), corner == c.red) << corner;
    }
    engine.Texture_Free(texture);
  }
}

TEST_F(TextureTest, LoadsFromFiles) {
  const std::vector<std::uint32_t> pixels = Pattern(4, 3);
  WriteFile(dir.File("a.png"), EncodePngArgb(4, 3, pixels));
  // At 4 x 3 the picture is smaller than one 8 x 8 JPEG block, so the decoder must crop to the
  // stated size. Only the width is compared below, as JPEG doesn't keep exact pixels.
  WriteFile(dir.File("a.jpg"), EncodeJpeg(4, 3, pixels));
  WriteFile(dir.File("a.bmp"), EncodeBmp(4, 3, pixels));
  for (const char* name : {"a.png", "a.jpg", "a.bmp"}) {
    const HTEXTURE texture = engine.Texture_Load(dir.File(name).c_str());
    EXPECT_NE(texture, 0u) << name;
    EXPECT_EQ(engine.Texture_GetWidth(texture), 4) << name;
  }
  EXPECT_EQ(engine.Texture_Load(dir.File("missing.png").c_str()), 0u);
  EXPECT_EQ(engine.Texture_Load(dir.path().string().c_str()), 0u);           // a directory
  EXPECT_EQ(engine.Texture_Load(dir.File("a.png/inside.png").c_str()), 0u);  // a file is no folder
  // A named pipe nobody writes to: a plain open would wait for a writer for ever.
  ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
  EXPECT_EQ(engine.Texture_Load(dir.File("pipe.png").c_str()), 0u);
  EXPECT_EQ(engine.Texture_Load(""), 0u);
}

// The CRC-32 that PNG chunks carry.
std::uint32_t ChunkCrc(const std::uint8_t* data, std::size_t size) {
  // Starts from all ones and is inverted at the end, as the PNG checksum requires.
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header claims the given size, with a correct header checksum, and nothing after.
std::vector<std::uint8_t> PngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
  // The eight signature bytes, then the header chunk's big-endian length of 13 and its type.
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (const std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  // Bit depth 8, colour type 6 (RGBA), then the standard compression and filter methods and no
  // interlacing.
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
  // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes, and skips the signature and
  // length, 8 + 4 = 12. It has to be right, or a file could be refused for its checksum and the
  // size checks would go untested.
  const std::uint32_t crc = ChunkCrc(bytes.data() + 12, 17);
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
  return bytes;
}

// The header above followed by an image-data chunk of `dataSize` zero bytes (not even valid
// compressed data: the size checks must refuse the file before reading any of it).
std::vector<std::uint8_t> PngClaimingWithData(std::uint32_t width, std::uint32_t height, std::uint32_t dataSize) {
  std::vector<std::uint8_t> bytes = PngHeaderClaiming(width, height);
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(dataSize >> shift));
  bytes.insert(bytes.end(), {'I', 'D', 'A', 'T'});
  // The extra four bytes fill the place of the chunk's checksum. With 4096 bytes of data the file
  // comes to 33 + 8 + 4096 + 4 = 4141 bytes.
  bytes.resize(bytes.size() + dataSize + 4, 0);
  return bytes;
}

// A real JPEG whose frame header now claims another size (its scan data stays as it was).
std::vector<std::uint8_t> JpegClaiming(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height) {
  // Starts after the two-byte start marker and looks for a baseline (C0) or progressive (C2) frame
  // header. The bound keeps the writes up to i + 8 inside the vector; if no header is found the
  // bytes come back unchanged.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      // Marker, length and precision take five bytes, then comes the height before the width, both
      // big-endian: 8000 is 1F 40.
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  }
  return jpeg;
}

// A real BMP whose information header now claims another size.
std::vector<std::uint8_t> BmpClaiming(std::vector<std::uint8_t> bmp, std::int32_t width, std::int32_t height) {
  for (int i = 0; i < 4; ++i) {
    // Width is at byte 18 and height at 22, after the 14-byte file header and the information
    // header's own 4-byte size. Both are little-endian, so 8000 is 40 1F 00 00. The input must
    // hold at least 26 bytes.
    bmp[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width >> (8 * i));
    bmp[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  return bmp;
}

TEST_F(TextureTest, RefusesWhatIsNotAWholePicture) {
  const std::vector<std::uint8_t> png = EncodePngArgb(64, 64, Pattern(64, 64));
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(64, 64, Pattern(64, 64));
  const std::vector<std::uint8_t> bmp = EncodeBmp(64, 64, Pattern(64, 64));
  std::vector<std::uint8_t> noise(4096);
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  std::vector<std::uint8_t> corruptPng = png;
  corruptPng[corruptPng.size() / 2] ^= 0xFF;  // the image data's checksum no longer matches

  std::vector<std::uint8_t> hugeBmp = bmp;
  // 100000 x 100000 is 10,000,000,000 pixels, more than 32 bits can count, so a size check done in
  // 32-bit arithmetic would wrap around.
  for (int i = 0; i < 4; ++i) {
    hugeBmp[18 + i] = static_cast<std::uint8_t>(100000 >> (8 * i));
    hugeBmp[22 + i] = static_cast<std::uint8_t>(100000 >> (8 * i));
  }

  // The claims of 8000 x 8000 need 256,000,000 bytes as RGBA. Deflate expands at most about 1032
  // times, so 4096 bytes of PNG data could yield only some 4.2 million.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"random bytes", noise},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"PNG signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
      {"PNG cut in half",
       std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
      {"PNG without its last bytes", std::vector<std::uint8_t>(png.begin(), png.end() - 6)},
      {"PNG with damaged data", corruptPng},
      {"PNG header claiming 100000 x 100000", PngHeaderClaiming(100000, 100000)},
      {"PNG header claiming 20000 x 1", PngHeaderClaiming(20000, 1)},
      {"PNG header claiming 0 x 0", PngHeaderClaiming(0, 0)},
      {"PNG header claiming 8000 x 8000 with 4 KiB of data", PngClaimingWithData(8000, 8000, 4096)},
      {"JPEG markers only", {0xFF, 0xD8, 0xFF, 0xD9}},
      {"JPEG header claiming 8000 x 8000", JpegClaiming(jpeg, 8000, 8000)},
      {"JPEG cut in half",
       std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2))},
      {"JPEG header only", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 200)},
      {"BMP cut in half",
       std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + static_cast<std::ptrdiff_t>(bmp.size() / 2))},
      {"BMP header claiming 100000 x 100000", hugeBmp},
      {"BMP file header only", std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 14)},
      {"BMP header claiming 8000 x 8000", BmpClaiming(bmp, 8000, 8000)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine.Texture_Load(c.bytes.data(), c.bytes.size()), 0u) << c.name;
  }
  // The cast selects the overload that takes bytes in memory. A null pointer must be refused even
  // when the length beside it is not zero.
  EXPECT_EQ(engine.Texture_Load(static_cast<const void*>(nullptr), 100), 0u);
  // Every load in this test must fail, so the count shows that no refused file left a texture
  // behind.
  EXPECT_EQ(engine.TextureCount(), 0u);
}

TEST_F(TextureTest, BadHandlesAreHarmless) {
  // 12345 was never handed out here. Queries must answer null or 0; for the calls without a
  // result, getting through them is the whole check.
  EXPECT_EQ(engine.Texture_Lock(12345), nullptr);
  EXPECT_EQ(engine.Texture_GetWidth(12345), 0);
  engine.Texture_Unlock(12345);
  engine.Texture_Free(12345);
  engine.Texture_Free(0);
}

TEST_F(TextureTest, WrittenPixelsAreDrawnAfterUnlock) {
  const std::vector<std::uint8_t> png = EncodePngArgb(1, 1, {0xFFFF0000});
  const HTEXTURE texture = engine.Texture_Load(png.data(), png.size());
  hgeSprite sprite(&engine, texture, 0, 0, 1, 1);
  // Drawing once before the write matters: the second drawing then has to show the new pixel and
  // not what was used for the first.
  sprite.Render(0, 0);
  EXPECT_EQ(engine.PixelAt(0, 0), 0xFFFF0000u);
  // False asks for access that may write, unlike the read-only lock in Locked. The new pixel is
  // expected on screen only after the unlock.
  std::uint32_t* pixels = engine.Texture_Lock(texture, false);
  ASSERT_NE(pixels, nullptr);
  pixels[0] = 0xFF0000FF;
  engine.Texture_Unlock(texture);
  sprite.Render(0, 0);
  EXPECT_EQ(engine.PixelAt(0, 0), 0xFF0000FFu);
}

// Builds its own engine instead of using the fixture, because the load has to come before
// System_Initiate and the texture must still be drawable afterwards.
TEST(TextureWithoutWindow, LoadsBeforeInitiateAndDrawsAfter) {
  HeadlessEngine engine;
  const std::vector<std::uint8_t> png = EncodePngArgb(1, 1, {0xFF00FF00});
  const HTEXTURE texture = engine.Texture_Load(png.data(), png.size());
  ASSERT_NE(texture, 0u);
  ASSERT_TRUE(engine.System_Initiate(false));
  hgeSprite sprite(&engine, texture, 0, 0, 1, 1);
  sprite.Render(3, 3);
  EXPECT_EQ(engine.PixelAt(3, 3), 0xFF00FF00u);
  engine.Release();
  // The texture was never freed by hand, so Release itself must have dropped it.
  EXPECT_EQ(engine.TextureCount(), 0u);
}

}  // namespace
}  // namespace torq::test
