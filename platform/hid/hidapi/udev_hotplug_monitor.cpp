/*
 * Turns udev events for hidraw devices into sink calls on a thread of its own. Start builds the
 * udev context, the filtered monitor and an eventfd, then launches the thread, which sleeps in
 * poll on both descriptors. Destruction signals the eventfd, joins the thread and only then
 * releases what it was using.
 */
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/hid/hidapi/hidapi_transport.h"

namespace torq {

struct UdevHotplugMonitor::Impl {
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;
  int stopEvent = -1;
  std::thread thread;

  ~Impl() {
    // The thread is joinable only if Start got to its end; after an earlier failure just the
    // handles acquired so far are released.
    if (thread.joinable()) {
      const std::uint64_t one = 1;
      (void)!write(stopEvent, &one, sizeof one);
      thread.join();
    }
    if (stopEvent >= 0) close(stopEvent);
    if (monitor != nullptr) udev_monitor_unref(monitor);
    if (context != nullptr) udev_unref(context);
  }

  void Run(DeviceChangeSink& sink) const {
    pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {stopEvent, POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The stop event is checked before the monitor, so a backlog of device events cannot delay
      // the join.
      if (fds[1].revents & POLLIN) return;
      if (!(fds[0].revents & POLLIN)) continue;
      udev_device* device = udev_monitor_receive_device(monitor);
      if (device == nullptr) continue;
      const char* action = udev_device_get_action(device);
      const char* node = udev_device_get_devnode(device);
      if (action != nullptr) {
        // Arrivals carry the node that the transport opens; a removal is reported for any
        // hidraw device, as the connection does not compare paths.
        if (std::strcmp(action, "add") == 0 && node != nullptr) {
          sink.DeviceArrived(node);
        } else if (std::strcmp(action, "remove") == 0) {
          // An empty path stands in for a missing node, since a std::string cannot be built from a
          // null pointer.
          sink.DeviceRemoved(node != nullptr ? node : "");
        }
      }
      udev_device_unref(device);
    }
  }
};

UdevHotplugMonitor::UdevHotplugMonitor() : impl_(std::make_unique<Impl>()) {}

UdevHotplugMonitor::~UdevHotplugMonitor() = default;

bool UdevHotplugMonitor::Start(DeviceChangeSink& sink) {
  if (impl_->thread.joinable()) return false;
  impl_->context = udev_new();
  if (impl_->context == nullptr) return false;
  // The "udev" source delivers events after udev has processed its rules, so the node's
  // permissions are already applied when an arrival is posted.
  impl_->monitor = udev_monitor_new_from_netlink(impl_->context, "udev");
  if (impl_->monitor == nullptr) return false;
  if (udev_monitor_filter_add_match_subsystem_devtype(impl_->monitor, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(impl_->monitor) < 0) {
    return false;
  }
  impl_->stopEvent = eventfd(0, EFD_CLOEXEC);
  if (impl_->stopEvent < 0) return false;
  // The thread uses a raw pointer to Impl and a reference to the sink: ~Impl joins before its
  // members go, but the caller must keep the sink alive until then.
  Impl* impl = impl_.get();
  impl_->thread = std::thread([impl, &sink] { impl->Run(sink); });
  return true;
}

}  // namespace torq
