/*
 * Moves pictures between PNG files and tightly packed RGBA memory, and reads or writes whole files
 * as bytes or text. Failures are reported by a false return; the PNG functions also give a message
 * that starts with the path. Reading decodes into a temporary picture first, while writing hands
 * libpng pointers to the rows of the caller's picture.
 */
#include "tools/assetc/image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace torq::assetc {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// The source must lie wholly inside this picture, since rows are copied without clipping. It must
// also be a different picture, because memcpy does not allow overlap.
void Image::Paste(const Image& source, int x, int y) {
  for (int row = 0; row < source.height; ++row) {
    std::memcpy(Pixel(x, y + row), source.Pixel(0, row), static_cast<std::size_t>(source.width) * 4);
  }
}

bool ReadPng(const std::string& path, Image& image, std::string& error) {
  png_image reader;
  std::memset(&reader, 0, sizeof reader);
  reader.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&reader, path.c_str()) == 0) {
    error = path + ": " + reader.message;
    return false;
  }
  // Set between reading the header and decoding, this makes libpng convert whatever the file holds
  // to four bytes per pixel, which is the size the buffer is allocated for.
  reader.format = PNG_FORMAT_RGBA;
  Image loaded(static_cast<int>(reader.width), static_cast<int>(reader.height));
  if (png_image_finish_read(&reader, nullptr, loaded.rgba.data(), 0, nullptr) == 0) {
    error = path + ": " + reader.message;
    png_image_free(&reader);
    return false;
  }
  // Reached after a complete decode, so the caller's picture is unchanged on failure.
  image = std::move(loaded);
  return true;
}

bool WritePng(const std::string& path, const Image& image, std::string& error) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = path + ": cannot create";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    // libpng accepts a null info here, so this covers a failure of either allocation.
    png_destroy_write_struct(&png, &info);
    error = path + ": out of memory";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.Pixel(0, y));
  }
  // libpng reports errors by jumping back to this point. The file and the row list are created
  // before it, so the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = path + ": PNG write failed";
    return false;
  }
  png_init_io(png, file.get());
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing here brings out buffered write errors while they can still be reported; the closer
  // ignores the result of fclose.
  if (std::fflush(file.get()) != 0) {
    error = path + ": write failed";
    return false;
  }
  return true;
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Stream buffer iterators deliver raw bytes, including whitespace that formatted reading would
  // skip.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  // Binary mode keeps line ends as given, so the output bytes are the same on each platform.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << text;
  return static_cast<bool>(out);
}

}  // namespace torq::assetc
