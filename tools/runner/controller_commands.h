// Script commands that drive the virtual controller and look into the tool's controller
// state: controller plug / unplug / fault, dump-record, dump-flash, dump-trace, wait-idle.
// The language is described in tools/runner/README.md.
#pragma once

#include "sim/virtual_controller.h"

namespace torq {

class CommandRegistry;

void RegisterControllerCommands(CommandRegistry& registry);

// The controller torq-demo starts with when it runs without a script: firmware 0x0233,
// the default record as the tool writes it, an empty combo block, on the real-time USB
// link, plugged in.
[[nodiscard]] VirtualSetup CreateDemoController();

// Writes the record the tool writes by default (genCrc stamped, factory bit clear) and an
// empty combo block into a controller's flash.
void ProgramDefaultConfiguration(VirtualController& controller);

}  // namespace torq
