// Feeds arbitrary bytes to the picture decoder (PNG, JPEG, BMP: a player picks their own
// picture): it must neither crash nor leak, and a picture it accepts must be exactly as large
// as it says and within the side limit it was given.
#include <cstddef>
#include <cstdint>

#include "platform/engine/image/image_codec.h"

namespace {
// Small enough that a huge header costs no time, large enough for every real custom picture.
constexpr int kFuzzMaxSide = 2048;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = torq::image::DecodeImage(data, size, kFuzzMaxSide);
  if (!decoded) return 0;
  if (decoded->width <= 0 || decoded->height <= 0 || decoded->width > kFuzzMaxSide || decoded->height > kFuzzMaxSide)
    __builtin_trap();
  if (decoded->argb.size() != static_cast<std::size_t>(decoded->width) * static_cast<std::size_t>(decoded->height))
    __builtin_trap();
  return 0;
}
