// Picture decoding for textures (PNG, JPEG, BMP) and PNG writing for screenshots.
//
// Decoders take untrusted bytes (the player picks the custom picture): every size is
// checked before anything is allocated, a truncated or damaged file is a failure, and a
// failure leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torq::image {

// Largest picture accepted: no side above kMaxSide pixels and no more than kMaxPixels in all
// (a CPU copy and a renderer copy are kept, 4 bytes a pixel each).
constexpr int kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{64} * 1024 * 1024;

// A file larger than this is not a picture we would load (the biggest acceptable picture
// as an uncompressed 32-bit BMP is 256 MiB).
constexpr std::int64_t kMaxPictureFileSize = std::int64_t{300} * 1024 * 1024;

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // width * height pixels, row by row, 0xAARRGGBB
};

// True when a picture of this size may be decoded (also against the renderer's limit).
[[nodiscard]] bool AcceptableSize(std::int64_t width, std::int64_t height, int maxSide = kMaxSide);

// True when `available` bytes of compressed data can expand to `needed` bytes, given that a
// coder turns one stored byte into at most `maxRatio` bytes. Decoders use it to refuse a
// small file whose header claims a large picture before they allocate the picture.
[[nodiscard]] constexpr bool CanHold(std::uint64_t available, std::uint64_t needed, std::uint64_t maxRatio) {
  return needed / maxRatio <= available;
}

// Decodes a PNG, JPEG or BMP picture (told apart by their first bytes); nullopt for anything
// else, a damaged or truncated picture, or one larger than maxSide a side.
[[nodiscard]] std::optional<DecodedImage> DecodeImage(const void* data, std::size_t size, int maxSide = kMaxSide);

[[nodiscard]] std::optional<DecodedImage> DecodePng(const std::uint8_t* data, std::size_t size, int maxSide);
[[nodiscard]] std::optional<DecodedImage> DecodeJpeg(const std::uint8_t* data, std::size_t size, int maxSide);
[[nodiscard]] std::optional<DecodedImage> DecodeBmp(const std::uint8_t* data, std::size_t size, int maxSide);

// The bytes of a regular file of at most kMaxPictureFileSize bytes; nullopt for anything else
// (missing, unreadable, a folder, a pipe or device, empty, too large). Never blocks on a pipe.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadPictureFile(const char* path);

// The orientation (1 to 8, as Exif numbers them; 1 is upright) recorded in the payload of a
// JPEG APP1 segment; 1 when the segment is no Exif block or has no valid orientation.
[[nodiscard]] int ExifOrientation(const std::uint8_t* segment, std::size_t size);
// Turns or mirrors the pixels of a picture stored with that orientation so that it stands
// upright; orientations 5 to 8 swap width and height.
void OrientUpright(DecodedImage& image, int orientation);

// Writes 0xAARRGGBB pixels (stride in pixels) as an 8-bit PNG: RGB when withAlpha is false
// (the alpha byte is dropped), else RGBA. False when the file cannot be written.
[[nodiscard]] bool WritePng(const std::string& path, const std::uint32_t* argb, int width, int height, int stride,
                            bool withAlpha = false);

}  // namespace torq::image
