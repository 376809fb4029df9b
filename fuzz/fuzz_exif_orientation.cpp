// Feeds arbitrary bytes to the Exif reader as a JPEG's APP1 payload (phone photos carry one):
// it must stay inside the bytes, and the orientation it finds must turn a picture into one of
// the right size.
#include <cstddef>
#include <cstdint>

#include "platform/engine/image/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int orientation = torq::image::ExifOrientation(data, size);
  if (orientation < 1 || orientation > 8) __builtin_trap();
  torq::image::DecodedImage image{3, 2, std::vector<std::uint32_t>(6, 0xFF000000)};
  torq::image::OrientUpright(image, orientation);
  const bool swapped = orientation >= 5;
  if (image.width != (swapped ? 2 : 3) || image.height != (swapped ? 3 : 2) || image.argb.size() != 6) __builtin_trap();
  return 0;
}
