// `torqctl -vv`: every report to and from the controller as a line of hexadecimal, handed
// to a sink as it passes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/hid/hid_transport.h"

namespace torq::torqctl {

using LinkTraceSink = std::function<void(const std::string& line)>;

class TracingTransport final : public HidTransport {
 public:
  TracingTransport(std::shared_ptr<HidTransport> inner, LinkTraceSink sink);

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  std::unique_ptr<HidConnection> Open(const std::string& path) override;
  DeviceOpenDiagnosis DiagnoseOpen(const std::string& path) override;
  std::unique_ptr<DeviceChangeWatch> WatchDeviceChanges(DeviceChangeSink& sink) override;
  std::uint64_t NowMs() override;
  void SleepMs(int ms) override;

 private:
  std::shared_ptr<HidTransport> inner_;
  std::shared_ptr<LinkTraceSink> sink_;
};

}  // namespace torq::torqctl
