// The controller as the kernel would show it, for running the real hidapi hidraw backend and
// the real libudev monitor in a test: umockdev fakes the sysfs tree, the /dev/hidraw0 node
// and the uevents, and answers every read, write and ioctl on the node from a virtual
// controller on the real-time link, which keeps the link's pacing.
//
// The virtual controller is the model: whenever it is on its bus (plugged, or back after a
// reset) the emulated device exists, and when it leaves, the device is removed with a
// "remove" uevent, as the kernel does. Open nodes of an earlier appearance fail from then on,
// and each appearance has a node of its own, as a replug gets from the kernel.
//
// The process must run with umockdev's preload library (see umockdev_main.cpp).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid/hid_transport.h"
#include "sim/virtual_controller.h"

// umockdev's types, kept out of the tests' includes; the struct tags are the library's own.
// NOLINTBEGIN(bugprone-reserved-identifier)
typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
// NOLINTEND(bugprone-reserved-identifier)

namespace torq::testing {

class EmulatedHidraw {
 public:
  // Why the emulation cannot run in this process; empty when it can.
  [[nodiscard]] static std::string WhyUnavailable();

  // Mirrors controller, which must sit on a LinkMode::Usb transport of its own (not the
  // current transport: that is the hidapi backend under test).
  EmulatedHidraw(std::shared_ptr<VirtualHidTransport> model, std::shared_ptr<VirtualController> controller);
  ~EmulatedHidraw();
  EmulatedHidraw(const EmulatedHidraw&) = delete;
  EmulatedHidraw& operator=(const EmulatedHidraw&) = delete;

  // False (with a reason) when the testbed could not be built.
  [[nodiscard]] bool Ready() const { return error_.empty(); }
  // True when umockdev itself cannot run here (its preload library did not load).
  [[nodiscard]] bool Unavailable() const { return unavailable_; }
  [[nodiscard]] const std::string& Error() const { return error_; }

  // Waits until the emulated device follows the model's presence; false after timeoutMs.
  [[nodiscard]] bool WaitPresent(bool present, int timeoutMs);

  // The node of the latest appearance ("/dev/hidraw0" first, then hidraw1 ...).
  [[nodiscard]] std::string DeviceNode() const;

  // How many times the emulated device appeared and left.
  [[nodiscard]] int Arrivals() const;
  [[nodiscard]] int Removals() const;

 private:
  struct PendingWrite {
    UMockdevIoctlClient* client;  // referenced
    std::vector<std::uint8_t> report;
  };

  static int HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static int HandleRead(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static int HandleWrite(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static void ClientConnected(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);

  void Pump();
  // With mutex_ held: follow the model onto or off the bus.
  void AppearLocked();
  void LeaveLocked();
  void RemoveDanglingLinks();
  // With mutex_ held: hands the oldest input report to a waiting read.
  void ServeReadsLocked();
  [[nodiscard]] bool LiveLocked(UMockdevIoctlClient* client) const;
  void SignalReadableLocked();
  void ConsumeReadableLocked();

  std::shared_ptr<VirtualHidTransport> model_;
  std::shared_ptr<VirtualController> controller_;
  std::string error_;
  bool unavailable_ = false;

  UMockdevTestbed* testbed_ = nullptr;
  UMockdevIoctlBase* handler_ = nullptr;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool present_ = false;
  std::uint64_t appearance_ = 0;
  std::string node_;
  std::vector<std::string> attachedNodes_;
  int arrivals_ = 0;
  int removals_ = 0;
  std::unique_ptr<HidConnection> link_;                    // the model's side of the current appearance
  int ptyMaster_ = -1;                                     // the testbed's; readable means a report is queued
  int ptyPeer_ = -1;                                       // our own slave descriptor, to take that byte back
  std::map<UMockdevIoctlClient*, std::uint64_t> clients_;  // appearance each client opened
  std::deque<std::vector<std::uint8_t>> input_;            // reports without their id byte
  std::deque<UMockdevIoctlClient*> waitingReads_;          // referenced
  std::deque<PendingWrite> writes_;
  std::thread pump_;
};

}  // namespace torq::testing
