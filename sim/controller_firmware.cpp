// The virtual controller's firmware: what it does with each command and what it answers.
#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "device/crc32.h"
#include "device/protocol.h"
#include "sim/virtual_bus.h"

namespace torq {
namespace {

std::uint8_t FlashByte(const ControllerState& state, std::uint64_t offset) {
  return offset < state.flash.size() ? state.flash[offset] : std::uint8_t{0xFF};
}

// What a request is, as far as the armed faults care.
struct RequestKey {
  std::optional<std::uint8_t> command;  // none: not a command (no tag, too short)
  std::uint32_t address = 0;
};

bool Matches(const Fault& fault, const RequestKey& request) {
  if (fault.command && request.command != fault.command) return false;
  return fault.addresses.Contains(request.address);
}

// Counts one event for every armed fault of the given kinds that the request matches; true
// when one of them fires now (the first that does is reported in fired).
bool FaultFires(ControllerState& state, std::initializer_list<FaultKind> kinds, const RequestKey& request,
                FaultKind& fired) {
  bool any = false;
  for (auto it = state.faults.begin(); it != state.faults.end();) {
    if (std::find(kinds.begin(), kinds.end(), it->kind) != kinds.end() && Matches(*it, request) && --it->at <= 0) {
      if (!any) fired = it->kind;
      any = true;
      it = state.faults.erase(it);
    } else {
      ++it;
    }
  }
  return any;
}

// Counts one event for every armed fault of kind; true when one of them fires now.
bool CountFault(ControllerState& state, FaultKind kind, const RequestKey& request) {
  FaultKind fired{};
  return FaultFires(state, {kind}, request, fired);
}

RequestKey KeyOf(std::span<const std::uint8_t> report) {
  RequestKey key;
  if (report.size() < 1 + kReportPayloadSize) return key;
  Payload payload{};
  std::memcpy(payload.data(), report.data() + 1, kReportPayloadSize);
  if (std::memcmp(payload.data(), kPayloadTag, kTagSize) != 0) return key;
  key.command = payload[kCommandByte];
  key.address = GetU32(payload, kAddressByte);
  return key;
}

}  // namespace

void HandleRequest(VirtualBus& bus, int controller, std::span<const std::uint8_t> report, std::uint64_t frame) {
  ControllerState& state = *bus.controllers[static_cast<std::size_t>(controller)];
  state.trace.push_back(
      TraceEntry{frame, TraceDirection::Out, std::vector<std::uint8_t>(report.begin(), report.end()), false});
  ++state.stats.requests;

  const RequestKey key = KeyOf(report);
  // Killed as a crash or a power cut would stop it: nothing more happens, nothing is
  // cleaned up; what the flash holds is what the writes before this one left.
  if (CountFault(state, FaultKind::Kill, key)) {
#ifdef _WIN32
    // Windows has no SIGKILL: _Exit ends the process without destructors, exit handlers
    // or a flush of the C library's buffers, which is as much as a kill leaves undone here.
    std::_Exit(137);
#else
    ::kill(::getpid(), SIGKILL);
#endif
  }
  const bool stallNow = CountFault(state, FaultKind::Stall, key);
  const bool unplugNow = CountFault(state, FaultKind::Unplug, key);
  if (stallNow) state.stalled = true;
  if (unplugNow) {
    bus.UnplugLocked(state);
    return;
  }

  const std::uint64_t start = std::max(frame, state.busyUntil);
  state.lastStart = start;
  if (state.stalled || report.size() < 1 + kReportPayloadSize) return;

  Payload request{};
  std::memcpy(request.data(), report.data() + 1, kReportPayloadSize);
  if (std::memcmp(request.data(), kPayloadTag, kTagSize) != 0) return;  // not addressed to us

  // The answer repeats the request, with the command's results filled in.
  Payload answer = request;
  bool answers = true;
  int busyMs = 0;
  const std::uint32_t address = GetU32(request, kAddressByte);

  switch (request[kCommandByte]) {
    case CMD_ENABLE_INPUT_REPORTS:
      if (!state.inputReportsOn && state.options.inputReportIntervalMs > 0) {
        ++state.inputReportGeneration;
        bus.Schedule(
            start + static_cast<std::uint64_t>(state.options.inputReportIntervalMs),
            BusEvent{BusEventKind::InputReportTick, controller, state.appearance, state.inputReportGeneration, {}});
      }
      state.inputReportsOn = true;
      answers = false;
      break;
    case CMD_DISABLE_INPUT_REPORTS:
      state.inputReportsOn = false;
      ++state.inputReportGeneration;
      answers = false;
      break;
    case CMD_READ_FIRMWARE_VERSION:
      answer[kArgumentByte] = static_cast<std::uint8_t>(state.runningVersion >> 8);
      answer[kArgumentByte + 1] = static_cast<std::uint8_t>(state.runningVersion & 0xFF);
      break;
    case CMD_READ_MEMORY:
      for (std::size_t i = 0; i < kChunkSize; ++i)
        answer[kChunkDataByte + i] = FlashByte(state, std::uint64_t{address} + i);
      break;
    case CMD_WRITE_MEMORY:
      // NOR flash: programming can only clear bits.
      for (std::size_t i = 0; i < kChunkSize; ++i) {
        const std::uint64_t offset = std::uint64_t{address} + i;
        if (offset < state.flash.size()) state.flash[offset] &= request[kChunkDataByte + i];
      }
      state.FlashChanged(address, kChunkSize);
      break;
    case CMD_ERASE_MEMORY: {
      busyMs = EraseBusyMs(state);
      if (CountFault(state, FaultKind::EraseFail, key)) {
        // The page stays as it was and the controller never acknowledges the command.
        answers = false;
        break;
      }
      const std::uint64_t page = address / kFlashPageSize * std::uint64_t{kFlashPageSize};
      if (page < state.flash.size()) {
        std::fill_n(state.flash.begin() + static_cast<std::ptrdiff_t>(page), kFlashPageSize, std::uint8_t{0xFF});
        state.FlashChanged(page, kFlashPageSize);
      }
      break;
    }
    case CMD_SEND_RADIO_STATE: break;
    case CMD_RESET_CONTROLLER:
      if (GetU16(request, kArgumentByte) != kResetControllerGuard) {
        answers = false;  // a reset without the guard is ignored
        break;
      }
      ++state.stats.resets;
      bus.Schedule(start + 1 + static_cast<std::uint64_t>(std::max(0, state.options.resetLeaveMs)),
                   BusEvent{BusEventKind::LeaveAfterReset, controller, 0, state.plugGeneration, {}});
      break;
    case CMD_GENERATE_CHECKSUM: {
      busyMs = state.options.checksumBusyMs;
      const std::uint32_t length = GetU32(request, kLengthByte);
      const std::uint64_t first = address >= kControllerFlashBase ? address - kControllerFlashBase : state.flash.size();
      std::uint32_t crc = 0;
      if (first + length <= state.flash.size()) {
        crc = ControllerCrc32(std::span<const std::uint8_t>(state.flash).subspan(first, length));
      } else {
        for (std::uint64_t i = 0; i < length; ++i) {
          const std::uint8_t b = FlashByte(state, first + i);
          crc = ControllerCrc32(std::span(&b, 1), crc);
        }
      }
      if (CountFault(state, FaultKind::BadCrc, key)) crc ^= 0x00000001u;
      PutU32(answer, kChunkDataByte, crc);
      break;
    }
    default:
      answers = false;  // unknown commands are ignored
      break;
  }

  state.busyUntil = start + static_cast<std::uint64_t>(busyMs);
  if (!answers) return;

  FaultKind fired{};
  if (FaultFires(state, {FaultKind::DropAnswer, FaultKind::CorruptAnswer, FaultKind::WrongTag, FaultKind::WrongCommand},
                 key, fired)) {
    switch (fired) {
      case FaultKind::DropAnswer: return;
      case FaultKind::CorruptAnswer:
        for (std::size_t i = kArgumentByte; i < kReportPayloadSize; ++i)
          answer[i] = static_cast<std::uint8_t>(~answer[i]);
        break;
      case FaultKind::WrongTag: answer[4] = 'X'; break;
      case FaultKind::WrongCommand:
        answer[kCommandByte] = static_cast<std::uint8_t>(answer[kCommandByte] ^ 0x40);
        break;
      default: break;
    }
  }

  std::vector<std::uint8_t> input(state.options.inputReportLength, 0);
  std::memcpy(input.data() + 1, answer.data(), std::min(kReportPayloadSize, input.size() - 1));
  // Never in the frame of its request, and one report per frame.
  const std::uint64_t inFrame = std::max(state.busyUntil + 1, state.lastInFrame + 1);
  state.lastInFrame = inFrame;
  bus.Schedule(inFrame, BusEvent{BusEventKind::Deliver, controller, state.appearance, 0, std::move(input)});
}

}  // namespace torq
