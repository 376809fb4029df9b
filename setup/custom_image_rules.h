// The Custom Image page's rules on their own: the controller's pixel format, the 160 x 128
// window cut from a bigger picture, and what confirming a picture does to the record. The
// page and torqctl's picture key both go through them.
#pragma once

#include <array>
#include <cstdint>

#include "config/configuration_record.h"
#include "formats/flash_map.h"
#include "setup/setup_error.h"

namespace torq {

// The controller's picture as the update writes it (the same type the updater names).
using CustomImageBuffer = std::array<std::uint8_t, CUSTOM_IMAGE_SIZE>;

// One 0xAARRGGBB pixel in the controller's RGB565; alpha is ignored.
[[nodiscard]] std::uint16_t PackCustomImagePixel(std::uint32_t argb);

// Copies the 160 x 128 window at (offsetX, offsetY) of a picture `width` pixels a row and
// `height` rows high into `out`, high byte first. False (and `out` all black) when the window
// does not lie inside the picture or there are no pixels.
[[nodiscard]] bool ConvertWindow(const std::uint32_t* argb, int width, int height, int offsetX, int offsetY,
                                 CustomImageBuffer& out);

// sizeFlags after a picture was confirmed on a slot with this slotMode byte: the picture is
// announced as present, and as active only when the slot's activation mode is not 0.
[[nodiscard]] std::uint16_t AppliedSizeFlags(std::uint16_t sizeFlags, std::uint8_t slotMode);
// sizeFlags with both picture bits cleared.
[[nodiscard]] std::uint16_t WithoutCustomImageFlags(std::uint16_t sizeFlags);

// A decoded picture: width * height pixels, row by row, 0xAARRGGBB.
struct PictureView {
  const std::uint32_t* argb = nullptr;
  int width = 0;
  int height = 0;
};

// The page's load and confirm for the slot holding Custom Image: refuses a picture under
// 160 x 128 and a window that does not lie inside it (keys "picture" and "offset"), else
// fills pixels, announces the picture in sizeFlags and marks the slot for the full update.
Result<void, SetupError> ApplyCustomPicture(LiveConfiguration& live, CustomImageBuffer& pixels, int slot,
                                            PictureView picture, int offsetX, int offsetY);

}  // namespace torq
