/*
 * Supplies device path comparison and the transport's default behaviour: an unknown open failure,
 * a watch that posts nothing, and a steady clock with real sleeping.
 */
#include "platform/hid/hid_transport.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace torq {
namespace {

std::uint64_t SteadyNowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

bool SameDevicePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, so a possibly signed char is
           // cast first.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

DeviceOpenDiagnosis HidTransport::DiagnoseOpen(const std::string& /*path*/) { return {DeviceOpenError::Other, 0}; }

std::unique_ptr<DeviceChangeWatch> HidTransport::WatchDeviceChanges(DeviceChangeSink& /*sink*/) {
  return std::make_unique<DeviceChangeWatch>();
}

std::uint64_t HidTransport::NowMs() { return SteadyNowMs(); }

// A zero or negative wait returns at once. A backend with its own clock has to replace this too,
// since it waits in real time.
void HidTransport::SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace torq
