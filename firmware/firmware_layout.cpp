/*
 * Checks and builds firmware images. Reading goes from the outside in: the header is tested first,
 * then the body's descriptor and checksum, and the version comes back only if every test passes.
 * Building fills the same layout, so BodyVersion accepts the body that BuildFirmwareImage makes.
 */
#include "firmware/firmware_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "device/crc32.h"
#include "device/little_endian.h"

namespace torq {
namespace {

constexpr std::size_t kProgramLength = 49152;  // the part of the body that is program
static_assert(APPLICATION_DESCRIPTOR_SIZE + kProgramLength <= FIRMWARE_BODY_LENGTH);

}  // namespace

// The size test comes first because the later reads need 16 bytes. Bytes beyond those are ignored,
// so a longer span is accepted.
bool IsFirmwareHeader(std::span<const std::uint8_t> header) {
  if (header.size() < FIRMWARE_HEADER_SIZE) return false;
  if (std::memcmp(header.data(), FIRMWARE_MARKER, FIRMWARE_MARKER_SIZE) != 0) return false;
  return std::all_of(header.begin() + FIRMWARE_MARKER_SIZE, header.begin() + FIRMWARE_HEADER_SIZE,
                     [](std::uint8_t b) { return b == 0; });
}

std::optional<std::uint16_t> BodyVersion(std::span<const std::uint8_t> body) {
  if (body.size() < FIRMWARE_BODY_LENGTH) return std::nullopt;
  const std::uint8_t* d = body.data();
  if (std::memcmp(d, APPLICATION_MAGIC, 4) != 0) return std::nullopt;
  if (LoadLE16(d + 6) != APPLICATION_DESCRIPTOR_REVISION) return std::nullopt;
  // The program can take at most 65520 - 32 = 65488 bytes. The checksum below always covers that
  // whole range, padding included, whatever length is stored here.
  if (LoadLE32(d + 8) > FIRMWARE_BODY_LENGTH - APPLICATION_DESCRIPTOR_SIZE) return std::nullopt;
  const std::uint32_t expected = LoadLE32(d + 12);
  const std::uint32_t actual =
      ControllerCrc32(body.subspan(APPLICATION_DESCRIPTOR_SIZE, FIRMWARE_BODY_LENGTH - APPLICATION_DESCRIPTOR_SIZE));
  if (expected != actual) return std::nullopt;
  return static_cast<std::uint16_t>((d[4] << 8) | d[5]);
}

std::optional<std::uint16_t> InstalledApplicationVersion(std::span<const std::uint8_t> applicationArea) {
  if (applicationArea.size() < FIRMWARE_IMAGE_SIZE) return std::nullopt;
  if (!IsFirmwareHeader(applicationArea.first(FIRMWARE_HEADER_SIZE))) return std::nullopt;
  return BodyVersion(applicationArea.subspan(FIRMWARE_HEADER_SIZE));
}

FirmwareImageBytes BuildFirmwareImage(std::uint16_t version) {
  FirmwareImageBytes image;
  // Starting from 0xFF provides the padding: after the 32-byte descriptor and 49152 program bytes,
  // the last 16336 bytes of the body keep this value.
  image.fill(0xFF);
  std::fill(image.begin(), image.begin() + FIRMWARE_HEADER_SIZE, std::uint8_t{0});
  std::memcpy(image.data(), FIRMWARE_MARKER, FIRMWARE_MARKER_SIZE);

  std::uint8_t* body = image.data() + FIRMWARE_HEADER_SIZE;
  std::uint8_t* program = body + APPLICATION_DESCRIPTOR_SIZE;
  // A fixed xorshift sequence stands in for machine code: it has the statistics of a real
  // program (every byte value, no long runs), so a dropped or shifted chunk always changes
  // the checksum.
  std::uint32_t state = 0x7D840233u ^ version;
  // A zero state would stay zero forever. That can't happen, because version changes only the low
  // 16 bits of the seed and the high half stays nonzero.
  for (std::size_t i = 0; i < kProgramLength; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    program[i] = static_cast<std::uint8_t>(state >> 24);
  }

  std::memcpy(body, APPLICATION_MAGIC, 4);
  body[4] = static_cast<std::uint8_t>(version >> 8);
  body[5] = static_cast<std::uint8_t>(version & 0xFF);
  StoreLE16(body + 6, APPLICATION_DESCRIPTOR_REVISION);
  StoreLE32(body + 8, static_cast<std::uint32_t>(kProgramLength));
  char name[16] = {};
  // Version 0x0233 gives "TORQ PAD 2.33". The longest result, with a two-digit major part, is 14
  // characters plus the terminator, so it fits in 16 bytes.
  std::snprintf(name, sizeof(name), "TORQ PAD %x.%02x", version >> 8, version & 0xFF);
  std::memcpy(body + 16, name, sizeof(name));
  const std::span<const std::uint8_t> checked(program, FIRMWARE_BODY_LENGTH - APPLICATION_DESCRIPTOR_SIZE);
  // Needs the program and padding in place. The descriptor lies outside the checked span, so
  // storing the result there does not alter it.
  StoreLE32(body + 12, ControllerCrc32(checked));
  return image;
}

}  // namespace torq
