// PNG through libpng. libpng reports errors by longjmp; every function below that calls
// setjmp keeps only trivially destructible locals, and everything it fills lives in a
// context object owned by its caller, so a jump never skips a destructor.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/engine/image/image_codec.h"

namespace torq::image {
namespace {

void PngError(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void PngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->offset) {
    png_error(png, "truncated");
  }
  std::memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
}

// Deflate stores at most 258 repeated bytes in two bits, so no stream expands more than this.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// The bytes the image data inflates to at the least: one filter byte and the packed pixels of
// every row (an interlaced picture needs more).
std::uint64_t InflatedSize(png_uint_32 width, png_uint_32 height, int bitDepth, int colourType) {
  int channels = 1;
  if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (colourType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  const std::uint64_t rowBits = std::uint64_t{width} * static_cast<std::uint64_t>(channels * bitDepth);
  return std::uint64_t{height} * (1 + (rowBits + 7) / 8);
}

struct ReadContext {
  png_structp png = nullptr;
  png_infop info = nullptr;
  MemoryReader reader{};
  int maxSide = kMaxSide;
  DecodedImage image;
  std::vector<png_bytep> rows;
};

// Returns false when libpng reported an error or the picture is not acceptable.
bool ReadPng(ReadContext& ctx) {
  if (setjmp(png_jmpbuf(ctx.png)) != 0) {
    return false;
  }
  png_set_read_fn(ctx.png, &ctx.reader, ReadFromMemory);
  png_set_user_limits(ctx.png, static_cast<png_uint_32>(kMaxSide), static_cast<png_uint_32>(kMaxSide));
  png_read_info(ctx.png, ctx.info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  png_get_IHDR(ctx.png, ctx.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  if (!AcceptableSize(width, height, ctx.maxSide) ||
      !CanHold(ctx.reader.size - ctx.reader.offset, InflatedSize(width, height, bitDepth, colourType),
               kMaxDeflateRatio)) {
    return false;
  }

  // Everything becomes 8-bit B, G, R, A in memory: one little-endian 0xAARRGGBB word.
  png_set_expand(ctx.png);  // palette -> RGB, grey below 8 bits -> 8 bits, tRNS -> alpha
  png_set_strip_16(ctx.png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(ctx.png);
  }
  png_set_add_alpha(ctx.png, 0xFF, PNG_FILLER_AFTER);  // no effect when alpha is there
  png_set_bgr(ctx.png);
  png_set_interlace_handling(ctx.png);
  png_read_update_info(ctx.png, ctx.info);
  if (png_get_rowbytes(ctx.png, ctx.info) != std::size_t{width} * 4) {
    return false;
  }

  ctx.image.width = static_cast<int>(width);
  ctx.image.height = static_cast<int>(height);
  ctx.image.argb.assign(std::size_t{width} * height, 0);
  ctx.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    ctx.rows[y] = reinterpret_cast<png_bytep>(ctx.image.argb.data() + std::size_t{y} * width);
  }
  png_read_image(ctx.png, ctx.rows.data());
  png_read_end(ctx.png, nullptr);
  return true;
}

struct WriteContext {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::FILE* file = nullptr;
  const std::uint32_t* argb = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool withAlpha = false;
  std::vector<std::uint8_t> row;
};

bool WritePngRows(WriteContext& ctx) {
  if (setjmp(png_jmpbuf(ctx.png)) != 0) {
    return false;
  }
  png_init_io(ctx.png, ctx.file);
  png_set_IHDR(ctx.png, ctx.info, static_cast<png_uint_32>(ctx.width), static_cast<png_uint_32>(ctx.height), 8,
               ctx.withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(ctx.png, ctx.info);
  const std::size_t channels = ctx.withAlpha ? 4 : 3;
  ctx.row.resize(static_cast<std::size_t>(ctx.width) * channels);
  for (int y = 0; y < ctx.height; ++y) {
    const std::uint32_t* source = ctx.argb + static_cast<std::ptrdiff_t>(y) * ctx.stride;
    std::uint8_t* out = ctx.row.data();
    for (int x = 0; x < ctx.width; ++x) {
      const std::uint32_t pixel = source[x];
      *out++ = static_cast<std::uint8_t>(pixel >> 16);
      *out++ = static_cast<std::uint8_t>(pixel >> 8);
      *out++ = static_cast<std::uint8_t>(pixel);
      if (ctx.withAlpha) {
        *out++ = static_cast<std::uint8_t>(pixel >> 24);
      }
    }
    png_write_row(ctx.png, ctx.row.data());
  }
  png_write_end(ctx.png, nullptr);
  return true;
}

}  // namespace

std::optional<DecodedImage> DecodePng(const std::uint8_t* data, std::size_t size, int maxSide) {
  ReadContext ctx;
  ctx.reader = MemoryReader{data, size, 0};
  ctx.maxSide = maxSide;
  ctx.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (ctx.png == nullptr) {
    return std::nullopt;
  }
  ctx.info = png_create_info_struct(ctx.png);
  const bool ok = ctx.info != nullptr && ReadPng(ctx);
  png_destroy_read_struct(&ctx.png, ctx.info != nullptr ? &ctx.info : nullptr, nullptr);
  if (!ok) {
    return std::nullopt;
  }
  return std::move(ctx.image);
}

bool WritePng(const std::string& path, const std::uint32_t* argb, int width, int height, int stride, bool withAlpha) {
  if (argb == nullptr || width <= 0 || height <= 0 || stride < width) {
    return false;
  }
  WriteContext ctx;
  ctx.argb = argb;
  ctx.width = width;
  ctx.height = height;
  ctx.stride = stride;
  ctx.withAlpha = withAlpha;
  ctx.file = std::fopen(path.c_str(), "wb");
  if (ctx.file == nullptr) {
    return false;
  }
  ctx.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  ctx.info = ctx.png != nullptr ? png_create_info_struct(ctx.png) : nullptr;
  bool ok = ctx.info != nullptr && WritePngRows(ctx);
  if (ctx.png != nullptr) {
    png_destroy_write_struct(&ctx.png, ctx.info != nullptr ? &ctx.info : nullptr);
  }
  ok = (std::fclose(ctx.file) == 0) && ok;
  if (!ok) {
    std::remove(path.c_str());
  }
  return ok;
}

}  // namespace torq::image
