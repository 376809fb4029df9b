// A virtual controller that carries on from flash saved by an earlier run, so that
// successive programs can talk to what is, to them, one and the same controller.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sim/virtual_controller.h"

namespace torq {

// Adds a controller to transport's bus whose flash is flash (kVirtualFlashSize bytes) and
// which runs what it would run when powered on with that flash: the application that
// options' firmware rule (or the default rule) finds, else its boot program. Not plugged.
// nullptr when flash is not exactly kVirtualFlashSize bytes.
[[nodiscard]] std::shared_ptr<VirtualController> AddControllerWithFlash(VirtualHidTransport& transport,
                                                                        std::span<const std::uint8_t> flash,
                                                                        VirtualControllerOptions options = {});

// The controller's whole flash, kVirtualFlashSize bytes.
[[nodiscard]] std::vector<std::uint8_t> ReadWholeFlash(const VirtualController& controller);

}  // namespace torq
