// A record as the program leaves it in the controller after a write: the factory-defaults
// flag cleared and the checksum computed over the record with its checksum field zero.
#pragma once

#include <cstdint>
#include <vector>

#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "sim/virtual_controller.h"

namespace torq::testing {

inline ConfigurationRecord StampedAsWritten(ConfigurationRecord record) {
  record.SetSizeFlags(static_cast<std::uint16_t>(record.SizeFlags() & ~SIZE_FLAG_FACTORY_DEFAULTS));
  record.SetGenCrc(0);
  record.SetGenCrc(ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT));
  return record;
}

// The default record as a write leaves it in the controller.
inline ConfigurationRecord StampedDefault() { return StampedAsWritten(DefaultRecord()); }

// Puts record, as it stands, at its flash address in controller, and an empty combo block.
inline void HoldRecordAndNoCombos(VirtualController& controller, const ConfigurationRecord& record) {
  controller.ProgramFlash(CONFIG_RECORD_ADDRESS, record.Bytes());
  controller.FillFlash(COMBO_BLOCK_ADDRESS, COMBO_BLOCK_SIZE, 0);
}

// A valid record for a controller that runs version, as such a controller keeps it.
inline std::vector<std::uint8_t> StoredRecordFor(std::uint16_t version) {
  ConfigurationRecord record = DefaultRecord();
  record.SetFirmwareVersion(version);
  record = StampedAsWritten(record);
  return std::vector<std::uint8_t>(record.Bytes().begin(), record.Bytes().end());
}

}  // namespace torq::testing
