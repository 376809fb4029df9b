// How the virtual controller decides, after a reset, whether to run the installed
// application and which version it reports: the rule of the firmware image layout
// (firmware/firmware_layout.h). The application runs only when its header is in place and
// its body is whole; the version comes from the body's descriptor. Anything else leaves
// the controller in its boot program.
#pragma once

#include "sim/virtual_controller.h"

namespace torq {

[[nodiscard]] FirmwareRule FirmwareImageRule();

}  // namespace torq
