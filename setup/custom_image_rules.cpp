/*
 * Converts a window of a decoded picture to the controller's pixel bytes and keeps the record's
 * picture flags in step with it. ApplyCustomPicture makes all its checks before its first write,
 * so a refusal leaves both the configuration and the pixel buffer as they were.
 */
#include "setup/custom_image_rules.h"

#include <algorithm>
#include <string>

namespace torq {

std::uint16_t PackCustomImagePixel(std::uint32_t argb) {
  const std::uint32_t red = (argb >> 16) & 0xFF;
  const std::uint32_t green = (argb >> 8) & 0xFF;
  const std::uint32_t blue = argb & 0xFF;
  // Red and blue keep their top 5 bits and green its top 6. Orange 0xFFFF8000 gives 0xF800 for
  // red, 0x0400 for green and 0 for blue, together 0xFC00.
  return static_cast<std::uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
}

bool ConvertWindow(const std::uint32_t* argb, int width, int height, int offsetX, int offsetY, CustomImageBuffer& out) {
  // The offsets are subtracted from the size, not added to the window, so a huge offset cannot
  // overflow the sum and seem to fit.
  const bool fits = argb != nullptr && offsetX >= 0 && offsetY >= 0 && width - offsetX >= CUSTOM_IMAGE_WIDTH &&
                    height - offsetY >= CUSTOM_IMAGE_HEIGHT;
  if (!fits) {
    out.fill(0);
    return false;
  }
  std::size_t at = 0;
  for (int row = 0; row < CUSTOM_IMAGE_HEIGHT; ++row) {
    const std::uint32_t* source =
        argb + static_cast<std::size_t>(offsetY + row) * static_cast<std::size_t>(width) + offsetX;
    for (int column = 0; column < CUSTOM_IMAGE_WIDTH; ++column) {
      const std::uint16_t value = PackCustomImagePixel(source[column]);
      out[at++] = static_cast<std::uint8_t>(value >> 8);
      out[at++] = static_cast<std::uint8_t>(value);
    }
  }
  return true;
}

std::uint16_t AppliedSizeFlags(std::uint16_t sizeFlags, std::uint8_t slotMode) {
  // The active bit is cleared first, so one left from an earlier mode does not survive when the
  // slot is now off.
  std::uint16_t flags = static_cast<std::uint16_t>(sizeFlags & ~SIZE_FLAG_CUSTOM_IMAGE_ACTIVE);
  flags |= SIZE_FLAG_CUSTOM_IMAGE_PRESENT;
  // Only the mode bits count; other bits set in slotMode do not make the picture active.
  if ((slotMode & SLOT_MODE_MASK) != MODE_NOT_ACTIVE) flags |= SIZE_FLAG_CUSTOM_IMAGE_ACTIVE;
  return flags;
}

std::uint16_t WithoutCustomImageFlags(std::uint16_t sizeFlags) {
  return static_cast<std::uint16_t>(sizeFlags & ~(SIZE_FLAG_CUSTOM_IMAGE_ACTIVE | SIZE_FLAG_CUSTOM_IMAGE_PRESENT));
}

Result<void, SetupError> ApplyCustomPicture(LiveConfiguration& live, CustomImageBuffer& pixels, int slot,
                                            PictureView picture, int offsetX, int offsetY) {
  if (live.record.SlotFeature(slot) != FEATURE_CUSTOM_IMAGE)
    return Fail(SetupError{"picture", "slot " + std::to_string(slot + 1) + " does not hold custom-image"});
  if (picture.width < CUSTOM_IMAGE_WIDTH || picture.height < CUSTOM_IMAGE_HEIGHT) {
    return Fail(SetupError{"picture", std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                                          " is too small: the controller's screen is " +
                                          std::to_string(CUSTOM_IMAGE_WIDTH) + " x " +
                                          std::to_string(CUSTOM_IMAGE_HEIGHT)});
  }
  const int maxX = picture.width - CUSTOM_IMAGE_WIDTH;
  const int maxY = picture.height - CUSTOM_IMAGE_HEIGHT;
  // Both limits are inclusive. A picture of 200 x 128 has maxX 40 and maxY 0, so 40,0 is the last
  // offset accepted and 41,0 is refused.
  if (offsetX < 0 || offsetY < 0 || offsetX > maxX || offsetY > maxY) {
    return Fail(SetupError{"offset", std::to_string(offsetX) + "," + std::to_string(offsetY) + " is outside 0,0 to " +
                                         std::to_string(maxX) + "," + std::to_string(maxY) + " for this picture"});
  }
  (void)ConvertWindow(picture.argb, picture.width, picture.height, offsetX, offsetY, pixels);
  // slotMode is read at this moment, so a later change of the slot's mode does not reach the
  // active bit through this function.
  live.record.SetSizeFlags(AppliedSizeFlags(live.record.SizeFlags(), live.record.slotMode[slot]));
  live.configDirty = true;
  live.slotDirty[static_cast<std::size_t>(slot)] = true;
  live.unsavedChanges = true;
  return Success<SetupError>();
}

}  // namespace torq
