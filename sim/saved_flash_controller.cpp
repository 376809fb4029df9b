/*
 * Builds a controller that already holds a saved flash and gives it the running state a reset
 * would. The rule judges the flash first, then the new controller receives it, and last the
 * verdict goes into the bus's own record, found by device path.
 */
#include "sim/saved_flash_controller.h"

#include <mutex>

#include "sim/virtual_bus.h"

namespace torq {

std::shared_ptr<VirtualController> AddControllerWithFlash(VirtualHidTransport& transport,
                                                          std::span<const std::uint8_t> flash,
                                                          VirtualControllerOptions options) {
  if (flash.size() != kVirtualFlashSize) return nullptr;
  FirmwareRule rule = options.firmwareRule;
  if (!rule) {
    // Scoped so that the lock is gone before the same non-recursive mutex is locked again below.
    std::lock_guard lock(transport.Bus()->mutex);
    rule = transport.Bus()->defaultFirmwareRule;
  }
  const FirmwareStatus status = rule(flash);
  std::shared_ptr<VirtualController> controller = transport.AddController(std::move(options));
  controller->ProgramFlash(0, flash);
  VirtualBus& bus = *transport.Bus();
  std::lock_guard lock(bus.mutex);
  // A power-on decides what runs the same way a return after a reset does.
  for (const std::unique_ptr<ControllerState>& state : bus.controllers) {
    if (state->path != controller->DevicePath()) continue;
    state->applicationRuns = status.applicationRuns;
    state->runningVersion = status.applicationRuns ? status.version : state->options.bootProgramVersion;
  }
  return controller;
}

std::vector<std::uint8_t> ReadWholeFlash(const VirtualController& controller) {
  return controller.ReadFlash(0, kVirtualFlashSize);
}

}  // namespace torq
