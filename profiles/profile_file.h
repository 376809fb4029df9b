// The ".profile" file: a whole configuration record behind a small header, so a player can
// keep several set-ups and load one back later.
//
//   offset  size  content
//   0       4     "BTCP"
//   4       2     checksum of the record (ComputeGenCrc with PROFILE_CRC_CONSTANT), high byte first
//   6       2     "EE" (written; a reader does not look at it)
//   8       1548  the configuration record, byte for byte as held in memory
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "config/configuration_record.h"

namespace torq {

constexpr std::size_t PROFILE_FILE_SIZE = 1556;
constexpr std::size_t PROFILE_HEADER_SIZE = 8;
static_assert(PROFILE_HEADER_SIZE + CONFIG_RECORD_SIZE == PROFILE_FILE_SIZE);

using ProfileBytes = std::array<std::uint8_t, PROFILE_FILE_SIZE>;

// The file image of a record. Its genCrc travels as it stands; nothing in the record is
// recomputed.
[[nodiscard]] ProfileBytes BuildProfile(const ConfigurationRecord& record);

// The record a file holds, when the file is exactly PROFILE_FILE_SIZE bytes, starts with
// "BTCP" (letter case counts) and its checksum matches the record bytes. The record's own
// fields are not checked: a write to the controller stamps them afresh.
[[nodiscard]] std::optional<ConfigurationRecord> ParseProfile(std::span<const std::uint8_t> file);

}  // namespace torq
