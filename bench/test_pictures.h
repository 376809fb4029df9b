// Large pictures for the custom picture page, written by the benchmark itself: a PNG
// (libpng) or a baseline JPEG (libjpeg) of a given size, in a tint of its own so that
// pictures of the same size look different on the page.
#pragma once

// jpeglib.h uses size_t and FILE without including their headers.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torq::bench {

// Diagonal bands, a grid and a fine texture: neither a flat colour that compresses to
// nothing nor noise that does not compress at all.
inline void PictureRow(int y, int width, int height, std::uint8_t tint, std::vector<std::uint8_t>& rgb) {
  rgb.resize(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    const int band = ((x + y) / 64) % 8;
    const bool grid = x % 256 < 4 || y % 256 < 4;
    const auto fine = static_cast<std::uint8_t>((x * 7 ^ y * 13) & 0x1F);
    rgb[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(grid ? 255 : (x * 255 / width) ^ fine);
    rgb[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(grid ? 255 : (y * 255 / height) ^ fine);
    rgb[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(tint + band * 16);
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

inline bool WritePng(const std::string& path, int width, int height, std::uint8_t tint) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<std::uint8_t> row;
  // libpng reports a failure by jumping back here; nothing with a destructor starts its life
  // between.
  if (setjmp(png_jmpbuf(png)) != 0) {  // NOLINT(cert-err52-cpp): libpng's error protocol
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  // The fastest compression: the picture takes seconds to write at the best.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    PictureRow(y, width, height, tint, row);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

inline bool WriteJpeg(const std::string& path, int width, int height, std::uint8_t tint) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  jpeg_compress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);  // a failure ends the benchmark: it has nothing to measure then
  jpeg_create_compress(&jpeg);
  jpeg_stdio_dest(&jpeg, file.get());
  jpeg.image_width = static_cast<JDIMENSION>(width);
  jpeg.image_height = static_cast<JDIMENSION>(height);
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 90, TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  std::vector<std::uint8_t> row;
  for (int y = 0; y < height; ++y) {
    PictureRow(y, width, height, tint, row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&jpeg, rows, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  return true;
}

}  // namespace torq::bench
