// The dump-trace file: every report the virtual controller saw, one JSON object a line.
#pragma once

#include <span>
#include <string>

#include "sim/virtual_controller.h"

namespace torq {

// {"t_ms":12,"dir":"out","hex":"00515541..."} a line, with "dropped":true after the hex
// for an answer lost to a full host queue.
[[nodiscard]] std::string TraceJsonLines(std::span<const TraceEntry> trace);

}  // namespace torq
