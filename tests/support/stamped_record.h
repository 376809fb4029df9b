// A record as the program leaves it in the controller after a write: the factory-defaults
// flag cleared and the checksum computed over the record with its checksum field zero.
#pragma once

#include <cstdint>
#include <vector>

#include "config/configuration_record.h"

namespace torq::testing {

inline ConfigurationRecord StampedAsWritten(ConfigurationRecord record) {
  record.SetSizeFlags(static_cast<std::uint16_t>(record.SizeFlags() & ~SIZE_FLAG_FACTORY_DEFAULTS));
  record.SetGenCrc(0);
  record.SetGenCrc(ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT));
  return record;
}

// A valid record for a controller that runs version, as such a controller keeps it.
inline std::vector<std::uint8_t> StoredRecordFor(std::uint16_t version) {
  ConfigurationRecord record = DefaultRecord();
  record.SetFirmwareVersion(version);
  record = StampedAsWritten(record);
  return std::vector<std::uint8_t>(record.Bytes().begin(), record.Bytes().end());
}

}  // namespace torq::testing
