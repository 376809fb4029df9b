// A HID transport in front of another that stops sending once the user has pressed Ctrl-C.
// The report on its way when the key is pressed is finished (the controller never sees half
// a report); every later write is refused, so the operation under way fails at its next
// report with its own failure text, and torqctl then says what was left unfinished.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/hid/hid_transport.h"

namespace torq::torqctl {

struct InterruptRecord {
  std::atomic<bool> flashChanged{false};      // an erase or a write was sent
  std::atomic<bool> lastChangedFlash{false};  // the last report sent was an erase or a write
  std::atomic<bool> stoppedReport{false};     // a report was refused after Ctrl-C
  std::atomic<bool> stoppedWrite{false};      // ... right after an erase or a write
};

// Called on the sending thread before each report goes out; torqctl looks at the
// progress texts there, so that no step of a fast transfer is missed.
using ReportObserver = std::function<void()>;

class InterruptibleTransport final : public HidTransport {
 public:
  InterruptibleTransport(std::shared_ptr<HidTransport> inner, const std::atomic<bool>& interrupted,
                         std::shared_ptr<InterruptRecord> record, ReportObserver observer);

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  std::unique_ptr<HidConnection> Open(const std::string& path) override;
  std::unique_ptr<DeviceChangeWatch> WatchDeviceChanges(DeviceChangeSink& sink) override;
  std::uint64_t NowMs() override;
  void SleepMs(int ms) override;

 private:
  std::shared_ptr<HidTransport> inner_;
  const std::atomic<bool>& interrupted_;
  std::shared_ptr<InterruptRecord> record_;
  std::shared_ptr<ReportObserver> observer_;
};

}  // namespace torq::torqctl
