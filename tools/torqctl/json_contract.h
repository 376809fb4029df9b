// The JSON every command prints with --json: one object per run, versioned by its "schema"
// member, with machine values (ids, numbers) and identifier keys; a failure is an "error"
// object with the same exit code. docs/json.md describes it and docs/torqctl.schema.json
// checks it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tools/torqctl/exit_code.h"

namespace torq::torqctl {

inline constexpr int kJsonSchemaVersion = 1;

// body with "schema" and "command" put first.
[[nodiscard]] nlohmann::ordered_json Contract(const std::string& command, const nlohmann::ordered_json& body);

// "no-controller" and the like.
[[nodiscard]] const char* ErrorCodeName(ExitCode code);

// {"schema": 1, "command": ..., "error": {"code": ..., "message": ..., "exit": ...}}
[[nodiscard]] nlohmann::ordered_json ErrorJson(const std::string& command, const Outcome& outcome);

// A firmware version as a number and as the text the window shows ("2.33").
[[nodiscard]] nlohmann::ordered_json VersionJson(std::uint16_t version);

}  // namespace torq::torqctl
