/*
 * Converts between a configuration record and the bytes of a profile file. BuildProfile puts a
 * magic, a checksum and a marker before the record; ParseProfile checks size, magic and checksum
 * in that order before it copies a record out.
 */
#include "profiles/profile_file.h"

#include <cstring>

namespace torq {
namespace {
constexpr std::uint8_t kMagic[4] = {'B', 'T', 'C', 'P'};
}  // namespace

ProfileBytes BuildProfile(const ConfigurationRecord& record) {
  ProfileBytes file{};
  const auto image = record.Bytes();
  const std::uint16_t checksum = ComputeGenCrc(image, PROFILE_CRC_CONSTANT);
  std::memcpy(file.data(), kMagic, sizeof kMagic);
  file[4] = static_cast<std::uint8_t>(checksum >> 8);
  file[5] = static_cast<std::uint8_t>(checksum & 0xFF);
  file[6] = 'E';
  file[7] = 'E';
  std::memcpy(file.data() + PROFILE_HEADER_SIZE, image.data(), CONFIG_RECORD_SIZE);
  return file;
}

std::optional<ConfigurationRecord> ParseProfile(std::span<const std::uint8_t> file) {
  // The exact size comes first because the reads below use fixed offsets without further bounds
  // checks.
  if (file.size() != PROFILE_FILE_SIZE) return std::nullopt;
  if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  const auto image = file.subspan(PROFILE_HEADER_SIZE, CONFIG_RECORD_SIZE);
  // High byte first, matching BuildProfile: 0x12 then 0x34 gives 0x1234.
  const auto stored = static_cast<std::uint16_t>((file[4] << 8) | file[5]);
  if (ComputeGenCrc(image, PROFILE_CRC_CONSTANT) != stored) return std::nullopt;
  ConfigurationRecord record;
  std::memcpy(&record, image.data(), CONFIG_RECORD_SIZE);
  return record;
}

}  // namespace torq
