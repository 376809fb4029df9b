// The controller's command protocol: every command, the two answer matchers and the memory
// transfers that move data in 16-byte chunks and erase flash in 4096-byte pages.
//
// A payload is 32 bytes: the tag "QUARN" in bytes 0-4, the command code in byte 5, the
// arguments from byte 6 on (multi-byte values little-endian unless noted). The controller
// answers each command that expects an answer with a payload that repeats tag and code.
//
// Every operation returns false on any failure and never retries; the caller decides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/hid_device.h"

namespace torq {

using Payload = std::array<std::uint8_t, kReportPayloadSize>;

inline constexpr char kPayloadTag[5] = {'Q', 'U', 'A', 'R', 'N'};
constexpr std::size_t kTagSize = 5;
constexpr std::size_t kCommandByte = 5;
constexpr std::size_t kArgumentByte = 6;
constexpr std::size_t kAddressByte = 8;     // u32 flash address of memory commands
constexpr std::size_t kLengthByte = 12;     // u32 length of the checksum command
constexpr std::size_t kChunkDataByte = 16;  // 16 data bytes of memory reads and writes
constexpr std::size_t kWriteFillEnd = 24;   // a write's bytes 16-23 start as 0xFF

// Command codes.
constexpr std::uint8_t CMD_ENABLE_INPUT_REPORTS = 1;
constexpr std::uint8_t CMD_DISABLE_INPUT_REPORTS = 2;
constexpr std::uint8_t CMD_READ_FIRMWARE_VERSION = 3;
constexpr std::uint8_t CMD_READ_MEMORY = 14;
constexpr std::uint8_t CMD_WRITE_MEMORY = 15;
constexpr std::uint8_t CMD_ERASE_MEMORY = 16;
constexpr std::uint8_t CMD_SEND_RADIO_STATE = 22;
constexpr std::uint8_t CMD_RESET_CONTROLLER = 23;
constexpr std::uint8_t CMD_GENERATE_CHECKSUM = 24;

// Controller memory geometry.
constexpr std::size_t kChunkSize = 16;
constexpr std::uint32_t kFlashPageSize = 4096;

// The two argument bytes the controller expects with SendRadioState.
constexpr std::uint8_t kRadioStateArgument0 = 7;
constexpr std::uint8_t kRadioStateArgument1 = 1;

// The reset command only acts when it carries this guard value (bytes 6-7); the
// controller's firmware fixes it, so it is the same in every reset request.
constexpr std::uint16_t kResetControllerGuard = 0xA55A;
// Sent with the reset command in bytes 8-9; the controller's own parameter.
constexpr std::uint16_t kResetControllerArgument = 3000;
// Pause after a good reset answer when the caller waits for the controller to restart.
constexpr int kResetWaitMs = 3000;

// The checksum command addresses the controller's own address space, where flash offset x
// is at 0x200000 + x; the firmware body starts at flash 0x20010.
constexpr std::uint32_t kControllerFlashBase = 0x200000;
constexpr std::uint32_t kChecksumStartAddress = 0x220010;
// The controller needs this long to compute the checksum before its answer is read.
constexpr int kChecksumWaitMs = 1000;

// Tries up to this many input reports for one single-command answer.
constexpr int kGetResponseReads = 65;

// A payload with the tag, the command code and all other bytes 0.
[[nodiscard]] Payload MakePayload(std::uint8_t command);

// Little-endian helpers for payload fields.
void PutU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value);
void PutU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);
[[nodiscard]] std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t offset);
[[nodiscard]] std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t offset);

// True when payload bytes 0-4 are the tag and byte 5 is command. Logs
// "CheckResponse : data lost" through link otherwise.
[[nodiscard]] bool CheckResponse(const LinkContext& link, std::span<const std::uint8_t> answerPayload,
                                 std::uint8_t command);

// Reads input reports into buffer (at least 64 bytes; the payload lands in bytes 0-31)
// until one carries the tag and command, at most 65 reads. Logs
// "CheckResponse : data lost" and "GetResponse : data lost" for every unmatched report.
[[nodiscard]] bool GetResponse(HidDevice& device, std::span<std::uint8_t> buffer, std::uint8_t command);

// Commands without an answer; they also set and clear device.inputReportsOn.
[[nodiscard]] bool EnableInputReports(HidDevice& device);
[[nodiscard]] bool DisableInputReports(HidDevice& device);

// version is 0 unless the call succeeds; the answer carries it high byte first.
[[nodiscard]] bool ReadFirmwareVersion(HidDevice& device, std::uint16_t& version);

[[nodiscard]] bool SendRadioState(HidDevice& device);

// wait: sleep 3000 ms after a good answer so the controller has restarted.
[[nodiscard]] bool ResetController(HidDevice& device, bool wait);

// CRC-32 (controller variant, see device/crc32.h) of length bytes of the firmware body.
[[nodiscard]] bool GenerateChecksum(HidDevice& device, std::uint32_t length, std::uint32_t& crc);

// Reads length bytes from flash address into destination in 16-byte chunks. On a bad
// answer the destination holds the chunks before it.
[[nodiscard]] bool ReadMemory(HidDevice& device, std::uint32_t address, std::span<std::uint8_t> destination);

// Writes source to flash address in 16-byte chunks (the area must be erased first: a
// write can only clear bits). countProgress moves the upload progress.
[[nodiscard]] bool WriteMemory(HidDevice& device, std::uint32_t address, std::span<const std::uint8_t> source,
                               bool countProgress);

// Erases every 4096-byte page touched by [address, address + length).
[[nodiscard]] bool EraseMemory(HidDevice& device, std::uint32_t address, std::uint32_t length);

// Number of chunk reports a transfer of length bytes takes, and pages an erase touches.
[[nodiscard]] int ChunkCount(std::size_t length);
[[nodiscard]] int ErasePageCount(std::uint32_t address, std::uint32_t length);

}  // namespace torq
