// torqctl's commands. Each reports its result through the printer and ends with an Outcome;
// those that need the controller get the connected session.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/console/interrupt_watcher.h"
#include "tools/torqctl/command_line.h"
#include "tools/torqctl/controller_session.h"
#include "tools/torqctl/printer.h"

namespace torq::torqctl {

struct CommandContext {
  const CommandLine& line;
  const Printer& out;
  const InterruptWatcher& watcher;
};

// A file's bytes, or standard input's for "-"; nullopt when it cannot be read or holds
// more than maxBytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadInput(const std::string& path, std::size_t maxBytes);
// Replaces the file whole, or writes standard output for "-".
[[nodiscard]] bool WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes);

[[nodiscard]] Outcome RunFeatures(const CommandContext& context);
[[nodiscard]] Outcome RunGet(const CommandContext& context, ControllerSession& session);
[[nodiscard]] Outcome RunSet(const CommandContext& context, ControllerSession& session);

[[nodiscard]] Outcome RunProfileShow(const CommandContext& context);
[[nodiscard]] Outcome RunProfileExport(const CommandContext& context);
[[nodiscard]] Outcome RunProfileImport(const CommandContext& context);
// session: connected, when the second side is the controller.
[[nodiscard]] Outcome RunDiff(const CommandContext& context, ControllerSession* session);

}  // namespace torq::torqctl
