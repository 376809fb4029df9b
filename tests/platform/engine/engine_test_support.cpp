/*
 * Sets up the headless engine fixture and builds PNG, JPEG and BMP pictures in memory for the
 * engine tests. Pixels come in as 0xAARRGGBB numbers or ready samples, are reordered into the byte
 * order the library expects, and leave as the bytes of a finished picture. EncodePngArgb goes
 * through EncodePng, and both JPEG encoders share EncodeJpegSamples. PNG and BMP failures are
 * reported as non-fatal test expectations, so the caller still gets a vector back.
 */
#include "engine_test_support.h"

#include <SDL.h>
#include <png.h>

#include <jpeglib.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

namespace torq::test {

// The log name, title and observer are set before System_Initiate, since the title becomes the
// first line of the log file. A failed ASSERT here keeps the test body from running.
void HeadlessEngineTest::SetUp() {
  engine.SetLogDirectory(dir.path().string());
  engine.System_SetState(HGE_LOGFILE, "test.log");
  engine.System_SetState(HGE_TITLE, "Engine test");
  engine.SetLogObserver([this](std::string_view line) { logLines.emplace_back(line); });
  ASSERT_TRUE(engine.System_Initiate(false));
}

namespace {

// Holds all that must outlive a jump out of libpng. EncodePng owns it, so its vectors are
// destroyed normally even when WritePngInto is left by longjmp.
struct PngWriteContext {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const PngRecipe* recipe = nullptr;
  std::vector<std::uint8_t> out;
  std::vector<png_color> palette;
  std::vector<png_bytep> rows;
};

// libpng hands over the encoded stream in pieces, so each call appends to the vector registered
// with png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Returns false when libpng reports an error, which lands back at the setjmp. Objects with
// destructors therefore belong in ctx and not among the locals here.
bool WritePngInto(PngWriteContext& ctx) {
  if (setjmp(png_jmpbuf(ctx.png)) != 0) return false;
  const PngRecipe& recipe = *ctx.recipe;
  png_set_write_fn(ctx.png, &ctx.out, AppendBytes, nullptr);
  png_set_IHDR(ctx.png, ctx.info, static_cast<png_uint_32>(recipe.width), static_cast<png_uint_32>(recipe.height),
               recipe.bitDepth, recipe.colorType, recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!recipe.palette.empty()) {
    // Takes whole RGB triples only; one or two bytes left at the end are dropped.
    for (std::size_t i = 0; i + 2 < recipe.palette.size(); i += 3) {
      ctx.palette.push_back(png_color{recipe.palette[i], recipe.palette[i + 1], recipe.palette[i + 2]});
    }
    png_set_PLTE(ctx.png, ctx.info, ctx.palette.data(), static_cast<int>(ctx.palette.size()));
  }
  if (!recipe.paletteAlpha.empty()) {
    png_set_tRNS(ctx.png, ctx.info, recipe.paletteAlpha.data(), static_cast<int>(recipe.paletteAlpha.size()), nullptr);
  }
  png_write_info(ctx.png, ctx.info);
  // The row length is derived from the data, so recipe.rows must hold exactly height equal rows.
  // An 8 x 5 RGBA picture has 160 bytes, which gives 32 a row.
  const std::size_t rowBytes = recipe.rows.size() / static_cast<std::size_t>(recipe.height);
  for (int y = 0; y < recipe.height; ++y) {
    ctx.rows.push_back(const_cast<png_bytep>(recipe.rows.data() + rowBytes * static_cast<std::size_t>(y)));
  }
  // Needs the pointers to all rows at once, because an interlaced picture is written in several
  // passes over them.
  png_write_image(ctx.png, ctx.rows.data());
  png_write_end(ctx.png, nullptr);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const PngRecipe& recipe) {
  PngWriteContext ctx;
  ctx.recipe = &recipe;
  ctx.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  ctx.info = png_create_info_struct(ctx.png);
  const bool ok = WritePngInto(ctx);
  // Runs after success and failure alike, so the libpng structures are freed before the result is
  // checked.
  png_destroy_write_struct(&ctx.png, &ctx.info);
  EXPECT_TRUE(ok);
  return ctx.out;
}

std::vector<std::uint8_t> EncodePngArgb(int width, int height, const std::vector<std::uint32_t>& argb) {
  PngRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (const std::uint32_t p : argb) {
    // PNG stores alpha last, so 0x80112233 becomes the bytes 11 22 33 80.
    recipe.rows.push_back(static_cast<std::uint8_t>(p >> 16));
    recipe.rows.push_back(static_cast<std::uint8_t>(p >> 8));
    recipe.rows.push_back(static_cast<std::uint8_t>(p));
    recipe.rows.push_back(static_cast<std::uint8_t>(p >> 24));
  }
  return EncodePng(recipe);
}

namespace {

// One JPEG from interleaved samples, `components` bytes a pixel in `colourSpace`.
std::vector<std::uint8_t> EncodeJpegSamples(int width, int height, int components, J_COLOR_SPACE colourSpace,
                                            bool adobeMarker, const std::vector<std::uint8_t>& samples,
                                            bool progressive = false) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output and may replace it as it grows; buffer and size are final only
  // after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = colourSpace;
  // Derives its settings from in_color_space, which must be set before. The quality, marker and
  // progression calls follow because this one would reset them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (adobeMarker) cinfo.write_Adobe_marker = TRUE;
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t rowLength = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * rowLength);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The memory belongs to the caller and not to cinfo, so it survives jpeg_destroy_compress and is
  // released with free.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::vector<std::uint32_t>& argb, bool grey,
                                     bool progressive) {
  std::vector<std::uint8_t> samples;
  samples.reserve(argb.size() * (grey ? 1 : 3));
  for (const std::uint32_t p : argb) {
    if (grey) {
      samples.push_back(static_cast<std::uint8_t>(p >> 8));
      continue;
    }
    samples.push_back(static_cast<std::uint8_t>(p >> 16));
    samples.push_back(static_cast<std::uint8_t>(p >> 8));
    samples.push_back(static_cast<std::uint8_t>(p));
  }
  return EncodeJpegSamples(width, height, grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB, false, samples, progressive);
}

// The samples are passed on unchanged, so the caller supplies them already inverted.
std::vector<std::uint8_t> EncodeJpegCmyk(int width, int height, const std::vector<std::uint8_t>& cmyk) {
  return EncodeJpegSamples(width, height, 4, JCS_CMYK, true, cmyk);
}

// Any bitsPerPixel other than 32 gives the 24-bit form.
std::vector<std::uint8_t> EncodeBmp(int width, int height, const std::vector<std::uint32_t>& argb, int bitsPerPixel) {
  const bool withAlpha = bitsPerPixel == 32;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, withAlpha ? 32 : 24,
                                                        withAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB24);
  EXPECT_NE(surface, nullptr);
  for (int y = 0; y < height; ++y) {
    // Steps by pitch because SDL may pad rows: 3 pixels of 24 bits take 9 bytes but fill 12.
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y * width + x)];
      if (withAlpha) {
        // ARGB8888 is a packed format in native byte order, so the number can be copied as it is.
        std::memcpy(row + x * 4, &p, 4);
        continue;
      }
      row[x * 3] = static_cast<std::uint8_t>(p >> 16);
      row[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<std::uint8_t>(p);
    }
  }
  // Four bytes a pixel also cover 24-bit rows padded to a multiple of 4, and the extra 1024 leave
  // room for the headers.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width * height * 4 + 1024));
  SDL_RWops* stream = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  EXPECT_EQ(SDL_SaveBMP_RW(surface, stream, 0), 0);
  // The stream position is the length written. It can be read because the 0 passed to
  // SDL_SaveBMP_RW leaves the stream open.
  buffer.resize(static_cast<std::size_t>(SDL_RWtell(stream)));
  SDL_RWclose(stream);
  SDL_FreeSurface(surface);
  return buffer;
}

// Red depends on the column and green on the row. As 7 and 13 are odd, neither repeats within 256
// steps, so pixels differ up to 256 x 256. Pixel (1, 2) is 0xFF071A0F.
std::vector<std::uint32_t> Pattern(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 7 % 256) << 16 |
                       static_cast<std::uint32_t>(y * 13 % 256) << 8 | static_cast<std::uint32_t>((x + y) * 5 % 256));
    }
  }
  return pixels;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A missing file gives an empty list, and a newline at the end adds no empty line.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace torq::test
