// A .profile as text: the slots in the keys of `torqctl get`, grouped per slot, and every
// byte of the record beside them, so that a text made from a profile gives that profile
// back byte for byte, and a key changed by hand changes the record as the window would.
//
// The keys win over the bytes: importing starts from the bytes (the default record when a
// hand-written text has none) and applies, slot by slot, every key whose value differs
// from what the record holds, through the window's rules.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "config/configuration_record.h"
#include "setup/setup_error.h"
#include "tools/torqctl/command_line.h"

namespace torq::torqctl {

inline constexpr int kTextProfileFormat = 1;

[[nodiscard]] std::string ExportProfileToml(const ConfigurationRecord& record);
[[nodiscard]] nlohmann::ordered_json ExportProfileJson(const ConfigurationRecord& record);

// The record a text profile (TOML, or JSON when it starts with '{') stands for. A refusal's
// reason starts with "FILE:LINE: ".
[[nodiscard]] Result<ConfigurationRecord, SetupError> ImportTextProfile(const std::string& file,
                                                                        const std::string& text);

}  // namespace torq::torqctl
