// The record's fields by name, for `set --dry-run` and `diff`: which bytes changed, said as
// the field that holds them ("slot2.slotMode: 10 -> 11").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "config/configuration_record.h"

namespace torq::torqctl {

struct FieldChange {
  std::string field;   // "slot2.rapidFire", "fireRates", "comboReserved"
  std::size_t offset;  // of the field in the record
  std::string from;    // the field's bytes in hex
  std::string to;
};

[[nodiscard]] std::vector<FieldChange> ChangedFields(const ConfigurationRecord& before,
                                                     const ConfigurationRecord& after);

[[nodiscard]] std::string HexBytes(const std::uint8_t* bytes, std::size_t count);

}  // namespace torq::torqctl
