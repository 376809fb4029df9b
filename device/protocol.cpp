/*
 * Builds the controller's tagged command payloads and checks its answers. Single commands go
 * through Transact, which writes one report and lets GetResponse look for the answer that repeats
 * the command. Memory transfers prepare all their requests with EmptyRequests and RequestPayload,
 * then RunBatch exchanges them and matches answers to requests by position. Both ways rest on
 * CheckResponse, which compares the tag and the command byte.
 */
#include "device/protocol.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "device/little_endian.h"

namespace torq {
namespace {

// A buffer large enough for any input report's payload as ReadReport delivers it.
using AnswerBuffer = std::array<std::uint8_t, kMaxReportLength>;

void Pause(HidDevice& device, int ms) { device.link.Sleep(ms); }

// Writes payload, then waits for the answer that repeats its command.
bool Transact(HidDevice& device, const Payload& payload, AnswerBuffer& answer, int pauseBeforeAnswerMs = 0) {
  if (!WriteReport(device, payload)) return false;
  // This time comes on top of the read's own 500 ms time-out, for commands the controller needs
  // longer to work on.
  if (pauseBeforeAnswerMs > 0) Pause(device, pauseBeforeAnswerMs);
  return GetResponse(device, answer, payload[kCommandByte]);
}

// One complete output report per chunk or page, back to back: report id, payload, zeros.
std::vector<std::uint8_t> EmptyRequests(const HidDevice& device, int count) {
  // RequestPayload sets the id, tag and command, so an argument byte that nobody fills in is sent
  // as the zero stored here.
  return std::vector<std::uint8_t>(static_cast<std::size_t>(count) * device.caps.OutputReportByteLength, 0);
}

// Starts report number index and returns a view of its 32 payload bytes for the caller to
// complete. The view points into requests, which must not be resized while it is in use. With
// 64-byte reports, index 2 starts at byte 128 and its payload at 129.
std::span<std::uint8_t> RequestPayload(const HidDevice& device, std::vector<std::uint8_t>& requests, int index,
                                       std::uint8_t command) {
  const std::size_t length = device.caps.OutputReportByteLength;
  std::span<std::uint8_t> report(requests.data() + static_cast<std::size_t>(index) * length, length);
  report[0] = device.reportId;
  std::span<std::uint8_t> payload = report.subspan(1, kReportPayloadSize);
  const Payload header = MakePayload(command);
  std::copy(header.begin(), header.end(), payload.begin());
  return payload;
}

// Steps over the report id: with 64-byte input reports, index 2 gives bytes 129 to 160.
std::span<const std::uint8_t> AnswerPayload(const HidDevice& device, const std::vector<std::uint8_t>& answers,
                                            int index) {
  const std::size_t length = device.caps.InputReportByteLength;
  return std::span<const std::uint8_t>(answers.data() + static_cast<std::size_t>(index) * length + 1,
                                       kReportPayloadSize);
}

// Sends the prepared requests and checks every answer in order; onAnswer takes each good
// one. The first bad answer ends the transfer.
template <typename OnAnswer>
bool RunBatch(HidDevice& device, const std::vector<std::uint8_t>& requests, int count, std::uint8_t command,
              bool countProgress, OnAnswer onAnswer) {
  std::vector<std::uint8_t> answers(static_cast<std::size_t>(count) * device.caps.InputReportByteLength, 0);
  // Answers are checked after the whole exchange, so by the time a bad one is found all the
  // requests have gone out, and a write or erase may already have taken effect.
  if (!ExchangeReports(device, answers, requests, count, countProgress)) return false;
  for (int i = 0; i < count; ++i) {
    std::span<const std::uint8_t> payload = AnswerPayload(device, answers, i);
    // onAnswer has already run for the answers before a bad one.
    if (!CheckResponse(device.link, payload, command)) return false;
    onAnswer(i, payload);
  }
  return true;
}

}  // namespace

Payload MakePayload(std::uint8_t command) {
  Payload payload{};
  std::memcpy(payload.data(), kPayloadTag, kTagSize);
  payload[kCommandByte] = command;
  return payload;
}

// Offsets count from the first payload byte, not from the report id. This helper and the three
// after it do no range check: the caller must leave two or four bytes from offset on.
void PutU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  StoreLE16(bytes.data() + offset, value);
}

void PutU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  StoreLE32(bytes.data() + offset, value);
}

std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return LoadLE16(bytes.data() + offset);
}

std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return LoadLE32(bytes.data() + offset);
}

// The size test comes first so that the command byte is not read past the end of a short answer.
bool CheckResponse(const LinkContext& link, std::span<const std::uint8_t> answerPayload, std::uint8_t command) {
  if (answerPayload.size() > kCommandByte && std::memcmp(answerPayload.data(), kPayloadTag, kTagSize) == 0 &&
      answerPayload[kCommandByte] == command) {
    return true;
  }
  link.Log("CheckResponse : data lost");
  return false;
}

// A report that does not match, such as a late answer to an earlier command, is dropped and the
// next one is read, up to kGetResponseReads reports in all. A read that fails or times out ends
// the search at once: wrong reports are retried, silence is not.
bool GetResponse(HidDevice& device, std::span<std::uint8_t> buffer, std::uint8_t command) {
  if (buffer.size() < kReportPayloadSize) return false;
  for (int read = 0; read < kGetResponseReads; ++read) {
    std::fill_n(buffer.begin(), kReportPayloadSize, std::uint8_t{0});
    if (!ReadReport(device, buffer)) return false;
    if (CheckResponse(device.link, buffer.first(kReportPayloadSize), command)) return true;
    device.link.Log("GetResponse : data lost");
  }
  return false;
}

// No answer is read for this command, so true means that the report was written, not that the
// controller acted on it.
bool EnableInputReports(HidDevice& device) {
  const bool written = WriteReport(device, MakePayload(CMD_ENABLE_INPUT_REPORTS));
  if (written) device.inputReportsOn = true;
  return written;
}

bool DisableInputReports(HidDevice& device) {
  const bool written = WriteReport(device, MakePayload(CMD_DISABLE_INPUT_REPORTS));
  // Cleared even when the write failed, unlike in EnableInputReports, so a false flag does not
  // prove that the controller received the command.
  device.inputReportsOn = false;
  return written;
}

// version is 0 after a failure. Answer bytes 0x01, 0x23 give 0x0123, where GetU16 would give
// 0x2301.
bool ReadFirmwareVersion(HidDevice& device, std::uint16_t& version) {
  version = 0;
  AnswerBuffer answer{};
  if (!Transact(device, MakePayload(CMD_READ_FIRMWARE_VERSION), answer)) return false;
  // The only field the controller sends high byte first.
  version = static_cast<std::uint16_t>((answer[kArgumentByte] << 8) | answer[kArgumentByte + 1]);
  return true;
}

bool SendRadioState(HidDevice& device) {
  Payload payload = MakePayload(CMD_SEND_RADIO_STATE);
  payload[kArgumentByte] = kRadioStateArgument0;
  payload[kArgumentByte + 1] = kRadioStateArgument1;
  AnswerBuffer answer{};
  return Transact(device, payload, answer);
}

bool ResetController(HidDevice& device, bool wait) {
  Payload payload = MakePayload(CMD_RESET_CONTROLLER);
  PutU16(payload, kArgumentByte, kResetControllerGuard);
  PutU16(payload, kAddressByte, kResetControllerArgument);
  AnswerBuffer answer{};
  if (!Transact(device, payload, answer)) return false;
  // Reached once the controller has answered. The pause is a fixed time; whether the controller is
  // back afterwards is not tested here.
  if (wait) Pause(device, kResetWaitMs);
  return true;
}

// Asks the controller for the CRC of length bytes from kChecksumStartAddress. crc is 0 after a
// failure, but 0 can also be a real CRC, so rely on the return value.
bool GenerateChecksum(HidDevice& device, std::uint32_t length, std::uint32_t& crc) {
  crc = 0;
  Payload payload = MakePayload(CMD_GENERATE_CHECKSUM);
  PutU32(payload, kAddressByte, kChecksumStartAddress);
  PutU32(payload, kLengthByte, length);
  AnswerBuffer answer{};
  if (!Transact(device, payload, answer, kChecksumWaitMs)) return false;
  crc = GetU32(answer, kChunkDataByte);
  return true;
}

// Rounds up: 0 bytes need no chunk, kChunkSize bytes need one, and one byte more needs two.
int ChunkCount(std::size_t length) { return static_cast<int>((length + kChunkSize - 1) / kChunkSize); }

// Counts the pages the range touches, not length divided by the page size: 2 bytes starting on the
// last byte of a page give 2. A length of 0 gives 0 on a page boundary but 1 inside a page.
int ErasePageCount(std::uint32_t address, std::uint32_t length) {
  const std::uint64_t first = address / kFlashPageSize * kFlashPageSize;
  // Summed in 64 bits because address plus length can pass the 32-bit limit near the top of the
  // address range.
  const std::uint64_t end =
      (static_cast<std::uint64_t>(address) + length + kFlashPageSize - 1) / kFlashPageSize * kFlashPageSize;
  return static_cast<int>((end - first) / kFlashPageSize);
}

// Data is copied answer by answer, so after a failure destination may hold new bytes at its start
// and old ones behind them.
bool ReadMemory(HidDevice& device, std::uint32_t address, std::span<std::uint8_t> destination) {
  // Must come before the requests are built: in a device never opened the report lengths are 0,
  // and RequestPayload would write outside an empty vector. WriteMemory and EraseMemory need the
  // same order.
  if (!device.isOpen) return false;
  const int chunks = ChunkCount(destination.size());
  std::vector<std::uint8_t> requests = EmptyRequests(device, chunks);
  for (int i = 0; i < chunks; ++i) {
    PutU32(RequestPayload(device, requests, i, CMD_READ_MEMORY), kAddressByte,
           address + static_cast<std::uint32_t>(kChunkSize * static_cast<std::size_t>(i)));
  }
  return RunBatch(device, requests, chunks, CMD_READ_MEMORY, false, [&](int i, std::span<const std::uint8_t> payload) {
    const std::size_t offset = kChunkSize * static_cast<std::size_t>(i);
    // The last answer may carry more than is wanted: for 2 * kChunkSize + 5 bytes, chunk 2 copies
    // 5.
    const std::size_t size = std::min(kChunkSize, destination.size() - offset);
    std::memcpy(destination.data() + offset, payload.data() + kChunkDataByte, size);
  });
}

// Sends no erase of its own and reads nothing back: true means that every chunk was answered with
// the write command.
bool WriteMemory(HidDevice& device, std::uint32_t address, std::span<const std::uint8_t> source, bool countProgress) {
  if (!device.isOpen) return false;
  const int chunks = ChunkCount(source.size());
  std::vector<std::uint8_t> requests = EmptyRequests(device, chunks);
  for (int i = 0; i < chunks; ++i) {
    const std::size_t offset = kChunkSize * static_cast<std::size_t>(i);
    const std::size_t size = std::min(kChunkSize, source.size() - offset);
    std::span<std::uint8_t> payload = RequestPayload(device, requests, i, CMD_WRITE_MEMORY);
    PutU32(payload, kAddressByte, address + static_cast<std::uint32_t>(offset));
    // Bytes 16-23 start erased, so a short last chunk leaves 0xFF up to byte 23 and 0 after.
    std::fill(payload.begin() + kChunkDataByte, payload.begin() + kWriteFillEnd, std::uint8_t{0xFF});
    // Has to follow the fill, which would otherwise overwrite the data.
    std::memcpy(payload.data() + kChunkDataByte, source.data() + offset, size);
  }
  return RunBatch(device, requests, chunks, CMD_WRITE_MEMORY, countProgress, [](int, std::span<const std::uint8_t>) {});
}

// Works on whole pages: bytes that share the first or last page with the range are erased too, so
// a caller that needs them must save them first.
bool EraseMemory(HidDevice& device, std::uint32_t address, std::uint32_t length) {
  if (!device.isOpen) return false;
  const int pages = ErasePageCount(address, length);
  const std::uint32_t first = address / kFlashPageSize * kFlashPageSize;
  std::vector<std::uint8_t> requests = EmptyRequests(device, pages);
  for (int i = 0; i < pages; ++i) {
    PutU32(RequestPayload(device, requests, i, CMD_ERASE_MEMORY), kAddressByte,
           first + static_cast<std::uint32_t>(i) * kFlashPageSize);
  }
  // Erases do not count towards progress, so an upload total should not include their pages.
  return RunBatch(device, requests, pages, CMD_ERASE_MEMORY, false, [](int, std::span<const std::uint8_t>) {});
}

}  // namespace torq
