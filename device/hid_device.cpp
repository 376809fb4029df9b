/*
 * Opens one controller and moves reports over it, singly or in batches. Both open functions close
 * what the device held, then pass a new connection to Adopt, which fills in the handle, report
 * lengths and transport that the other operations use. ExchangeReports sends requests, notes them
 * in the slots of device.batch and lets WaitAllExchanges collect the answers. A failed read, write
 * or batch returns false without closing the device.
 */
#include "device/hid_device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace torq {
namespace {

// The smallest report that carries the report id and a whole payload.
constexpr std::size_t kMinReportLength = 1 + kReportPayloadSize;

// With a 32-byte payload the accepted lengths are 33 to 64. ReadReport and WriteReport take a span
// of this length from a fixed 64-byte array and rely on this test for it to fit.
bool UsableReportLength(std::size_t length) { return length >= kMinReportLength && length <= kMaxReportLength; }

// Drops this device's references; the connection ends when its last shared owner lets go. caps and
// path keep their old values, so they describe an open device only while isOpen is true.
void Close(HidDevice& device) {
  device.isOpen = false;
  device.inputReportsOn = false;
  device.HidDevHandle.reset();
  device.transport.reset();
}

// Takes connection into device when it is the controller; otherwise lets it close.
bool Adopt(HidDevice& device, std::unique_ptr<HidConnection> connection, std::shared_ptr<HidTransport> transport,
           const std::string& path) {
  // Checked here too because OpenControllerPath accepts a path that no enumeration has filtered by
  // vendor and product.
  if (connection->VendorId() != kControllerVendorId || connection->ProductId() != kControllerProductId) return false;
  // Reports shorter than a whole payload or longer than the buffers would be cut or
  // overrun; such a device is not one this link can talk to.
  if (!UsableReportLength(connection->InputReportLength()) || !UsableReportLength(connection->OutputReportLength())) {
    return false;
  }
  device.caps.InputReportByteLength = connection->InputReportLength();
  device.caps.OutputReportByteLength = connection->OutputReportLength();
  connection->SetNumInputBuffers(kIdleInputBuffers);
  device.HidDevHandle = std::move(connection);
  device.transport = std::move(transport);
  device.path = path;
  // Set last, once handle, lengths and transport are in place, because the other operations test
  // this flag alone before using them.
  device.isOpen = true;
  return true;
}

// In overall mode the count carries on across transfers: with overallTotal 200 and overallDone 49,
// this report makes it 50 and shows 25. Otherwise j, the zero-based index of the report just sent,
// sets the value, so a batch of 4 shows 0, 25, 50 and 75.
void UpdateProgress(HidDevice& device, int j, int count, int& lastPercent) {
  if (device.overallProgress) {
    const int total = device.overallTotal;
    const int done = std::min(device.overallDone + 1, total);
    // Capped at the total, so more reports than announced cannot push the percentage above 100.
    device.overallDone = done;
    if (total > 0) device.overallPercent = done * 100 / total;
    device.link.ShowProgress(device.overallPercent.load());
    return;
  }
  const int percent = j * 100 / count;
  // Long batches give the same percentage many times over; it is stored once per change.
  if (percent != lastPercent) {
    lastPercent = percent;
    device.link.ShowProgress(percent);
  }
}

}  // namespace

bool OpenController(HidDevice& device) {
  Close(device);
  std::shared_ptr<HidTransport> transport = device.link.transport;
  if (!transport) return false;
  for (const HidDeviceInfo& info : transport->Enumerate(kControllerVendorId, kControllerProductId)) {
    std::unique_ptr<HidConnection> connection = transport->Open(info.path);
    if (!connection) continue;
    // A connection that Adopt turns down is destroyed before the next path is tried.
    if (Adopt(device, std::move(connection), transport, info.path)) return true;
  }
  return false;
}

// A missing transport is logged like a path that cannot be opened. A device that opens but is not
// the controller gives false without a log line.
bool OpenControllerPath(HidDevice& device, const std::string& path) {
  Close(device);
  std::shared_ptr<HidTransport> transport = device.link.transport;
  std::unique_ptr<HidConnection> connection = transport ? transport->Open(path) : nullptr;
  if (!connection) {
    device.link.Log("HidDevHandle = INVALID_HANDLE_VALUE");
    return false;
  }
  return Adopt(device, std::move(connection), std::move(transport), path);
}

// The buffer is cleared before the checks, so a failed read leaves zeros rather than the previous
// answer. The whole report goes into a local array first, and its id byte is left out of the copy:
// buffer[0] is the first payload byte.
bool ReadReport(HidDevice& device, std::span<std::uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(std::min(buffer.size(), kMaxReportLength)),
            std::uint8_t{0});
  const auto payloadSize = static_cast<std::size_t>(device.inputPayloadSize);
  if (!device.isOpen || buffer.size() < payloadSize) return false;
  std::array<std::uint8_t, kMaxReportLength> report{};
  const std::size_t length = device.caps.InputReportByteLength;
  if (!device.HidDevHandle->ReadReport(std::span(report).first(length), kSingleReportTimeoutMs)) return false;
  std::memcpy(buffer.data(), report.data() + 1, payloadSize);
  return true;
}

// A payload shorter than 32 bytes is padded with zeros, and the device's full output length is
// sent whatever the payload size.
bool WriteReport(HidDevice& device, std::span<const std::uint8_t> payload) {
  std::array<std::uint8_t, kMaxReportLength> report{};
  report[0] = device.reportId;
  std::memcpy(report.data() + 1, payload.data(),
              std::min(payload.size(), static_cast<std::size_t>(device.outputPayloadSize)));
  if (!device.isOpen) return false;
  const std::size_t length = device.caps.OutputReportByteLength;
  return device.HidDevHandle->WriteReport(std::span<const std::uint8_t>(report).first(length), kSingleReportTimeoutMs);
}

bool WaitAllExchanges(HidDevice& device, int count) {
  if (!device.isOpen) return false;
  bool allDone = true;
  // A full batch of 96 events is handled as 0 to 63 and 64 to 95, each group with a deadline of
  // its own. The first event that fails ends both loops.
  for (int groupStart = 0; groupStart < count && allDone; groupStart += kMaxEventsPerWait) {
    const int groupEnd = std::min(groupStart + kMaxEventsPerWait, count);
    const std::uint64_t deadline = device.transport->NowMs() + kBatchWaitTimeoutMs;
    for (int e = groupStart; e < groupEnd && allDone; ++e) {
      BatchEvent& event = device.batch[static_cast<std::size_t>(e)];
      if (!event.signalled && event.answer != nullptr) {
        // Answers arrive in the order of their requests, so the reads complete in order.
        const std::uint64_t now = device.transport->NowMs();
        // Reads share the group's deadline: if 300 ms are used up, the next read may wait 700.
        // Past the deadline the unsigned difference would wrap to a huge number, so 0 is passed
        // instead.
        const int remaining = now >= deadline ? 0 : static_cast<int>(deadline - now);
        event.signalled =
            device.HidDevHandle->ReadReport(std::span(event.answer, device.caps.InputReportByteLength), remaining);
      }
      allDone = event.signalled;
    }
  }
  // Slots are cleared after a failure as well, so that no pointer into the caller's answers stays
  // behind and the next batch starts with unsignalled events.
  for (int e = 0; e < count; ++e) device.batch[static_cast<std::size_t>(e)] = BatchEvent{};
  return allDone;
}

bool ExchangeReports(HidDevice& device, std::span<std::uint8_t> answers, std::span<const std::uint8_t> requests,
                     int count, bool countProgress) {
  if (!device.isOpen || count < 0) return false;
  const std::size_t outLength = device.caps.OutputReportByteLength;
  const std::size_t inLength = device.caps.InputReportByteLength;
  const auto reports = static_cast<std::size_t>(count);
  // Every subspan and answer pointer below depends on this test. For 3 pairs of 64-byte reports,
  // both buffers need at least 192 bytes. A count of 0 passes and ends in true with nothing sent.
  if (requests.size() < reports * outLength || answers.size() < reports * inLength) return false;

  HidConnection& connection = *device.HidDevHandle;
  // Lets answers queue up while the requests are still going out.
  connection.SetNumInputBuffers(kBatchInputBuffers);
  // k is the next free event slot and moves by two per pair. For 100 pairs, the loop waits after
  // pair 48 and pair 96, and the last 4 pairs (k = 8) are left for the wait after the loop.
  int k = 0;
  int lastPercent = -1;
  for (int j = 0; j < count; ++j) {
    const auto index = static_cast<std::size_t>(j);
    BatchEvent& writeEvent = device.batch[static_cast<std::size_t>(k)];
    BatchEvent& readEvent = device.batch[static_cast<std::size_t>(k + 1)];
    // A refused write never signals its event, so its group ends as a time-out.
    writeEvent.signalled = connection.WriteReport(requests.subspan(index * outLength, outLength), kBatchWaitTimeoutMs);
    readEvent.signalled = false;
    readEvent.answer = answers.data() + index * inLength;
    k += 2;
    if (k == kBatchEvents) {
      if (!WaitAllExchanges(device, k)) {
        device.link.Log("EMR - Timeout");
        // The idle buffer count is restored on each way out once it has been raised.
        connection.SetNumInputBuffers(kIdleInputBuffers);
        return false;
      }
      k = 0;
    }
    if (countProgress) UpdateProgress(device, j, count, lastPercent);
  }
  if (k != 0 && !WaitAllExchanges(device, k)) {
    connection.SetNumInputBuffers(kIdleInputBuffers);
    device.link.Log("EMR - Timeout2");
    return false;
  }
  connection.SetNumInputBuffers(kIdleInputBuffers);
  return true;
}

}  // namespace torq
