// Where the controller keeps its application and what a firmware image looks like.
//
// An image is 65536 bytes: a 16-byte header ("QUARN_DFU" and seven zero bytes) followed by
// the body. The controller's boot code starts the application only when the header sits at
// flash 0x20000, so the tool writes the body first (at 0x20010), has the controller check
// it, and writes the header last: an interrupted update leaves no header and the controller
// stays in its boot program, ready for another try.
//
// The body of the images this tool builds begins with an application descriptor, which is
// how the controller (our virtual one included) knows that a body is whole and which
// version it is:
//
//   body offset  size  content
//   0            4     "TQAP"
//   4            2     firmware version, high byte first (0x02 0x33 is 2.33)
//   6            2     descriptor revision, little-endian, 1
//   8            4     program length in bytes after the descriptor, little-endian
//   12           4     controller CRC-32 (device/crc32.h) of the body from offset 32 to its end
//   16           16    program name, zero padded
//   32           ...   the program, then 0xFF (erased flash) up to the end of the body
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/flash_map.h"

namespace torq {

constexpr std::size_t FIRMWARE_IMAGE_SIZE = 65536;
constexpr std::size_t FIRMWARE_HEADER_SIZE = 16;
constexpr std::size_t FIRMWARE_MARKER_SIZE = 9;
inline constexpr char FIRMWARE_MARKER[] = "QUARN_DFU";
static_assert(sizeof(FIRMWARE_MARKER) == FIRMWARE_MARKER_SIZE + 1);

constexpr std::uint32_t FIRMWARE_BODY_ADDRESS = FIRMWARE_FLASH_ADDRESS + FIRMWARE_HEADER_SIZE;
// The body length the controller checks: the image rounded up to whole words, less the
// header. 65520 is a multiple of 16, so the body goes out in whole 16-byte chunks.
constexpr std::uint32_t FIRMWARE_BODY_LENGTH =
    static_cast<std::uint32_t>(((FIRMWARE_IMAGE_SIZE + 3) & ~std::size_t{3}) - FIRMWARE_HEADER_SIZE);
static_assert(FIRMWARE_BODY_LENGTH == 65520 && FIRMWARE_BODY_LENGTH % 16 == 0);

// The version of the image the tool carries.
constexpr std::uint16_t CARRIED_FIRMWARE_VERSION = 0x0233;

// The application descriptor at the start of the body.
constexpr std::size_t APPLICATION_DESCRIPTOR_SIZE = 32;
inline constexpr char APPLICATION_MAGIC[] = "TQAP";
constexpr std::uint16_t APPLICATION_DESCRIPTOR_REVISION = 1;

using FirmwareImageBytes = std::array<std::uint8_t, FIRMWARE_IMAGE_SIZE>;

// True when the 16 bytes are the marker followed by seven zero bytes.
[[nodiscard]] bool IsFirmwareHeader(std::span<const std::uint8_t> header);

// The version a body carries, when its descriptor is present and its checksum matches the
// program bytes; nullopt for a body that is not whole (or of another layout).
[[nodiscard]] std::optional<std::uint16_t> BodyVersion(std::span<const std::uint8_t> body);

// The version of the application installed in the application area (flash from 0x20000, at
// least FIRMWARE_IMAGE_SIZE bytes): the header must be in place and the body whole.
// nullopt: the controller has no runnable application and stays in its boot program.
[[nodiscard]] std::optional<std::uint16_t> InstalledApplicationVersion(std::span<const std::uint8_t> applicationArea);

// Builds an image in our layout for the given version. The program bytes come from a fixed
// generator, so the same version always gives the same image.
[[nodiscard]] FirmwareImageBytes BuildFirmwareImage(std::uint16_t version);

}  // namespace torq
