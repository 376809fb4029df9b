// The one open controller and the report operations on it: a single report out, a single
// report in, and batches of request/answer pairs with many pairs in flight.
//
// A HidDevice is shared-owned (std::shared_ptr): the connection holds it from connect to
// removal, and a worker thread that uses it keeps its own reference for the whole run.
// A removal while a worker is in a batch therefore only makes the worker's remaining
// exchanges fail (the device has left the bus), and never frees memory under it.
//
// Every operation returns false at once when the device is not open. Operations may be
// called from any one thread at a time per device; the fields that a worker updates while
// the main thread reads them (progress) are atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "device/link_context.h"
#include "platform/hid/hid_transport.h"

namespace torq {

// Payload bytes carried in every report, after the report id byte.
constexpr std::size_t kReportPayloadSize = 32;
// The largest report (report id included) the controller link accepts.
constexpr std::size_t kMaxReportLength = 64;
// Time-out of one single report read or write.
constexpr int kSingleReportTimeoutMs = 500;
// Time-out of one wait for a group of batch exchanges.
constexpr int kBatchWaitTimeoutMs = 1000;
// Events waited for together at most (one write and one read event per pair).
constexpr int kMaxEventsPerWait = 64;
// Batch events in flight: 48 request/answer pairs. The system's input queue holds 63
// reports and drops the newest beyond that, so 48 outstanding answers are safe.
constexpr int kBatchEvents = 96;
constexpr int kPairsInFlight = kBatchEvents / 2;
// Input buffers asked for outside and during a batch exchange.
constexpr int kIdleInputBuffers = 2;
constexpr int kBatchInputBuffers = 96;

// The device's report lengths, both including the report id byte.
struct HidCaps {
  std::size_t InputReportByteLength = 0;
  std::size_t OutputReportByteLength = 0;
};

// One event of a batch exchange: the completion of a request's write (even index) or of
// an answer's read (odd index). A write the system refused never completes, so its group
// fails like a time-out.
struct BatchEvent {
  bool signalled = false;
  std::uint8_t* answer = nullptr;  // read events: where the whole input report goes
};

struct HidDevice {
  HidDevice() = default;
  explicit HidDevice(LinkContext context) : link(std::move(context)) {}

  // Where the device logs, shows progress and is opened; fixed for its life.
  LinkContext link;

  // Overall progress: when set, ExchangeReports counts every report towards an upload total
  // spanning several transfers instead of its own batch.
  std::atomic<bool> overallProgress{false};
  std::atomic<int> overallDone{0};
  std::atomic<int> overallTotal{0};
  std::atomic<int> overallPercent{0};

  int outputPayloadSize = static_cast<int>(kReportPayloadSize);
  int inputPayloadSize = static_cast<int>(kReportPayloadSize);
  std::uint8_t reportId = 0;
  HidCaps caps;

  // The open device; null when not open. Closing happens when the HidDevice is destroyed.
  std::shared_ptr<HidConnection> HidDevHandle;
  // The transport it was opened through (its clock times the waits).
  std::shared_ptr<HidTransport> transport;
  // The path it was opened by.
  std::string path;

  // The events of the batch in flight (used by the thread running ExchangeReports).
  std::array<BatchEvent, kBatchEvents> batch{};

  std::atomic<bool> isOpen{false};
  std::atomic<bool> inputReportsOn{false};
};

// Finds the first present controller (vendor 0x1C1A, product 0x0272) on the device's
// transport (device.link.transport) and opens it into device. Logs nothing.
[[nodiscard]] bool OpenController(HidDevice& device);

// Opens the device at path into device when it is the controller. When the path cannot be
// opened, logs "HidDevHandle = INVALID_HANDLE_VALUE".
[[nodiscard]] bool OpenControllerPath(HidDevice& device, const std::string& path);

// Reads one input report: buffer (at least 64 bytes) is cleared, then receives the 32
// payload bytes. Waits at most 500 ms.
[[nodiscard]] bool ReadReport(HidDevice& device, std::span<std::uint8_t> buffer);

// Writes one output report built from the first 32 bytes of payload (report id first, the
// rest of the report zero). Waits at most 500 ms.
[[nodiscard]] bool WriteReport(HidDevice& device, std::span<const std::uint8_t> payload);

// Sends count prepared output reports (requests: count x OutputReportByteLength bytes,
// report id included) and collects count whole input reports into answers (count x
// InputReportByteLength bytes, report id included), keeping up to 48 pairs in flight.
// countProgress moves the link's progress value (overall or per-batch mode). The answers are
// not examined. Logs "EMR - Timeout" or "EMR - Timeout2" when a wait fails.
[[nodiscard]] bool ExchangeReports(HidDevice& device, std::span<std::uint8_t> answers,
                                   std::span<const std::uint8_t> requests, int count, bool countProgress);

// Waits for the first count events of the batch in flight on device, in groups of at most
// 64, each group for at most 1000 ms; true when all completed. Used by ExchangeReports.
// Writes block until the controller has taken the report, so a group's 1000 ms start once
// its requests are out (a slow erase does not eat into them); a write that failed makes its
// group fail at once rather than after the time-out.
[[nodiscard]] bool WaitAllExchanges(HidDevice& device, int count);

}  // namespace torq
