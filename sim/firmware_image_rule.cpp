/*
 * Cuts the image region out of the flash and takes a readable version as proof that the
 * application runs; a flash too short for that region gets the default status.
 */
#include "sim/firmware_image_rule.h"

#include "firmware/firmware_layout.h"

namespace torq {

FirmwareRule FirmwareImageRule() {
  return [](std::span<const std::uint8_t> flash) {
    FirmwareStatus status;
    if (flash.size() < FIRMWARE_FLASH_ADDRESS + FIRMWARE_IMAGE_SIZE) return status;
    const std::optional<std::uint16_t> version =
        InstalledApplicationVersion(flash.subspan(FIRMWARE_FLASH_ADDRESS, FIRMWARE_IMAGE_SIZE));
    status.applicationRuns = version.has_value();
    status.version = version.value_or(0);
    return status;
  };
}

}  // namespace torq
