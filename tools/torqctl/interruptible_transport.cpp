/*
 * Puts a check of the interrupt flag in front of report writing, on connections opened through
 * this transport. Open wraps what the inner transport returns and hands it the shared flag, record
 * and observer, so the record gathers what was sent and refused over all those connections. A
 * write either is refused with a note in the record, or updates the record, calls the observer and
 * goes on to the inner connection. Enumeration, device watching and the clock go straight through.
 */
#include "tools/torqctl/interruptible_transport.h"

#include <utility>

#include "device/protocol.h"
#include "platform/hid/forwarding_connection.h"

namespace torq::torqctl {
namespace {

// The command code sits after the report id and the tag.
constexpr std::size_t kReportCommandByte = 1 + kCommandByte;

bool ChangesFlash(std::span<const std::uint8_t> report) {
  // A report too short to hold a command code counts as harmless to flash, and the index below
  // stays in range.
  if (report.size() <= kReportCommandByte) return false;
  const std::uint8_t command = report[kReportCommandByte];
  return command == CMD_ERASE_MEMORY || command == CMD_WRITE_MEMORY;
}

class InterruptibleConnection final : public ForwardingConnection {
 public:
  InterruptibleConnection(std::unique_ptr<HidConnection> inner, const std::atomic<bool>& interrupted,
                          std::shared_ptr<InterruptRecord> record, std::shared_ptr<ReportObserver> observer)
      : ForwardingConnection(std::move(inner)),
        interrupted_(interrupted),
        record_(std::move(record)),
        observer_(std::move(observer)) {}

  bool WriteReport(std::span<const std::uint8_t> report, int timeoutMs) override {
    if (interrupted_) {
      record_->stoppedReport = true;
      // A refusal leaves lastChangedFlash as it was, so it still describes the last report let
      // through: erase then Ctrl-C sets both flags, another command then Ctrl-C sets only
      // stoppedReport.
      if (record_->lastChangedFlash) record_->stoppedWrite = true;
      return false;
    }
    const bool changes = ChangesFlash(report);
    // Recorded before sending, so an erase or write whose sending fails still counts.
    record_->lastChangedFlash = changes;
    if (changes) record_->flashChanged = true;
    // The observer may be empty, and calling an empty std::function throws.
    if (*observer_) (*observer_)();
    return ForwardingConnection::WriteReport(report, timeoutMs);
  }

 private:
  // Held by reference, so the flag must outlive the connection.
  const std::atomic<bool>& interrupted_;
  std::shared_ptr<InterruptRecord> record_;
  std::shared_ptr<ReportObserver> observer_;
};

}  // namespace

InterruptibleTransport::InterruptibleTransport(std::shared_ptr<HidTransport> inner,
                                               const std::atomic<bool>& interrupted,
                                               std::shared_ptr<InterruptRecord> record, ReportObserver observer)
    : inner_(std::move(inner)),
      interrupted_(interrupted),
      record_(std::move(record)),
      observer_(std::make_shared<ReportObserver>(std::move(observer))) {}

std::vector<HidDeviceInfo> InterruptibleTransport::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
  return inner_->Enumerate(vendorId, productId);
}

std::unique_ptr<HidConnection> InterruptibleTransport::Open(const std::string& path) {
  std::unique_ptr<HidConnection> connection = inner_->Open(path);
  if (!connection) return nullptr;
  return std::make_unique<InterruptibleConnection>(std::move(connection), interrupted_, record_, observer_);
}

std::unique_ptr<DeviceChangeWatch> InterruptibleTransport::WatchDeviceChanges(DeviceChangeSink& sink) {
  return inner_->WatchDeviceChanges(sink);
}
std::uint64_t InterruptibleTransport::NowMs() { return inner_->NowMs(); }
void InterruptibleTransport::SleepMs(int ms) { inner_->SleepMs(ms); }

}  // namespace torq::torqctl
