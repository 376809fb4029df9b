#include "tests/app/hidapi/hidraw_emulation.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace torq::testing {
namespace {

constexpr const char* kUsbDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";

// Like the kernel, each appearance gets a hid device and a hidraw node of its own; umockdev
// cannot make a node under a name it has used before either.
std::string HidDevicePath(std::uint64_t appearance) {
  char name[32];
  std::snprintf(name, sizeof name, "0003:1C1A:0272.%04llX", static_cast<unsigned long long>(appearance));
  return std::string(kUsbDevice) + "/1-1:1.0/" + name;
}
std::string NodeName(std::uint64_t appearance) { return "hidraw" + std::to_string(appearance - 1); }
std::string HidrawDevicePath(std::uint64_t appearance) {
  return HidDevicePath(appearance) + "/hidraw/" + NodeName(appearance);
}

// Vendor page 0xFF00, one collection with a 32-byte input and a 32-byte output report and no
// report ids: the controller's reports are its report id 0 and 32 payload bytes.
constexpr std::uint8_t kReportDescriptor[] = {
    0x06, 0x00, 0xFF,  // usage page (vendor 0xFF00)
    0x09, 0x01,        // usage 1
    0xA1, 0x01,        // collection (application)
    0x15, 0x00,        //   logical minimum 0
    0x26, 0xFF, 0x00,  //   logical maximum 255
    0x75, 0x08,        //   report size 8
    0x95, 0x20,        //   report count 32
    0x09, 0x01,        //   usage 1
    0x81, 0x02,        //   input (data, variable, absolute)
    0x95, 0x20,        //   report count 32
    0x09, 0x01,        //   usage 1
    0x91, 0x02,        //   output (data, variable, absolute)
    0xC0,              // end collection
};

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

std::string DeviceDescription(std::uint64_t appearance) {
  std::string text;
  text +=
      "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n"
      "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: PRODUCT=1c1a/272/100\n"
      "A: idVendor=1c1a\nA: idProduct=0272\nA: bcdDevice=0100\nA: manufacturer=Torq\n"
      "A: product=Torq Controller\nA: serial=TQ000123\nA: busnum=1\nA: devnum=2\nA: speed=12\n\n";
  text +=
      "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0\n"
      "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nE: INTERFACE=3/0/0\n"
      "A: bInterfaceClass=03\nA: bInterfaceSubClass=00\nA: bInterfaceProtocol=00\nA: bInterfaceNumber=00\n\n";
  text += "P: " + HidDevicePath(appearance).substr(4) + "\n" +
          "E: SUBSYSTEM=hid\nE: DRIVER=hid-generic\nE: HID_ID=0003:00001C1A:00000272\n"
          "E: HID_NAME=Torq Controller\nE: HID_PHYS=usb-0000:00:14.0-1/input0\nE: HID_UNIQ=TQ000123\n"
          "E: MODALIAS=hid:b0003g0001v00001C1Ap00000272\n";
  text += "H: report_descriptor=" + Hex(kReportDescriptor, sizeof kReportDescriptor) + "\n\n";
  text += "P: " + HidrawDevicePath(appearance).substr(4) + "\n" + "N: " + NodeName(appearance) +
          "\nE: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/" + NodeName(appearance) + "\n\n";
  return text;
}

UMockdevIoctlData* Arg(UMockdevIoctlClient* client) { return umockdev_ioctl_client_get_arg(client); }

}  // namespace

std::string EmulatedHidraw::WhyUnavailable() {
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload == nullptr || std::strstr(preload, "libumockdev-preload") == nullptr) {
    return "umockdev's preload library is not in LD_PRELOAD (run the test through umockdev_main)";
  }
  return {};
}

EmulatedHidraw::EmulatedHidraw(std::shared_ptr<VirtualHidTransport> model,
                               std::shared_ptr<VirtualController> controller)
    : model_(std::move(model)), controller_(std::move(controller)) {
  error_ = WhyUnavailable();
  unavailable_ = !error_.empty();
  if (unavailable_) return;
  testbed_ = umockdev_testbed_new();
  // Asked only once the testbed exists: the answer is fixed at the first call.
  if (!umockdev_in_mock_environment()) {
    error_ = "umockdev's preload library is named in LD_PRELOAD but did not load";
    unavailable_ = true;
    return;
  }
  handler_ = umockdev_ioctl_base_new();
  g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(HandleIoctl), this);
  g_signal_connect(handler_, "handle-read", G_CALLBACK(HandleRead), this);
  g_signal_connect(handler_, "handle-write", G_CALLBACK(HandleWrite), this);
  g_signal_connect(handler_, "client-connected", G_CALLBACK(ClientConnected), this);
  pump_ = std::thread([this] { Pump(); });
}

EmulatedHidraw::~EmulatedHidraw() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (pump_.joinable()) pump_.join();
  {
    std::lock_guard lock(mutex_);
    if (present_) LeaveLocked();
    for (UMockdevIoctlClient* client : waitingReads_) g_object_unref(client);
    waitingReads_.clear();
    for (PendingWrite& write : writes_) g_object_unref(write.client);
    writes_.clear();
  }
  if (testbed_ != nullptr && handler_ != nullptr) {
    for (const std::string& node : attachedNodes_) (void)umockdev_testbed_detach_ioctl(testbed_, node.c_str(), nullptr);
  }
  if (handler_ != nullptr) g_object_unref(handler_);
  // Removes the testbed's temporary folder and brings the real /sys back.
  if (testbed_ != nullptr) g_object_unref(testbed_);
}

std::string EmulatedHidraw::DeviceNode() const {
  std::lock_guard lock(mutex_);
  return node_;
}

bool EmulatedHidraw::WaitPresent(bool present, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return present_ == present; });
}

int EmulatedHidraw::Arrivals() const {
  std::lock_guard lock(mutex_);
  return arrivals_;
}

int EmulatedHidraw::Removals() const {
  std::lock_guard lock(mutex_);
  return removals_;
}

// --- the model's side ---

void EmulatedHidraw::Pump() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const bool onBus = controller_->IsPlugged();
    if (onBus && !present_) AppearLocked();
    if (!onBus && present_) LeaveLocked();

    // Writes go out one at a time, each when the link has a frame for it.
    while (!writes_.empty()) {
      PendingWrite write = std::move(writes_.front());
      writes_.pop_front();
      const bool live = LiveLocked(write.client);
      HidConnection* link = link_.get();
      lock.unlock();
      const bool sent = live && link != nullptr && link->WriteReport(write.report, 1000);
      lock.lock();
      umockdev_ioctl_client_complete(write.client, sent ? static_cast<long>(write.report.size()) : -1,
                                     sent ? 0 : ENODEV);
      g_object_unref(write.client);
    }

    // Answers and game pad reports the controller has put on the wire so far.
    if (link_) {
      std::vector<std::uint8_t> report(link_->InputReportLength());
      while (link_->ReadReport(report, 0)) {
        input_.emplace_back(report.begin() + 1, report.end());
        SignalReadableLocked();
      }
    }
    ServeReadsLocked();
    changed_.wait_for(lock, std::chrono::microseconds(500), [&] { return stopping_ || !writes_.empty(); });
  }
}

void EmulatedHidraw::AppearLocked() {
  link_ = model_->Open(controller_->DevicePath());
  if (!link_) return;  // gone again already
  const std::uint64_t appearance = appearance_ + 1;
  const std::string node = "/dev/" + NodeName(appearance);
  const std::string hidraw = HidrawDevicePath(appearance);
  GError* failure = nullptr;
  // Attached before the node exists, so that the first open already reaches the model.
  if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(), handler_, &failure)) {
    error_ = std::string("umockdev cannot emulate the node: ") + (failure != nullptr ? failure->message : "?");
    if (failure != nullptr) g_error_free(failure);
    link_.reset();
    return;
  }
  attachedNodes_.push_back(node);
  if (!umockdev_testbed_add_from_string(testbed_, DeviceDescription(appearance).c_str(), &failure)) {
    error_ = std::string("umockdev cannot add the device: ") + (failure != nullptr ? failure->message : "?");
    if (failure != nullptr) g_error_free(failure);
    link_.reset();
    return;
  }
  // hidapi looks the open node up by its device number, which fstat reports as the pty's
  // (fstat is not emulated): give the hidraw device that number.
  ptyMaster_ = umockdev_testbed_get_dev_fd(testbed_, node.c_str());
  char slaveName[64] = {};
  struct stat slave {};
  if (ptyMaster_ >= 0 && ::ptsname_r(ptyMaster_, slaveName, sizeof slaveName) == 0 && ::stat(slaveName, &slave) == 0) {
    const std::string number = std::to_string(major(slave.st_rdev)) + ":" + std::to_string(minor(slave.st_rdev));
    umockdev_testbed_set_attribute(testbed_, hidraw.c_str(), "dev", number.c_str());
    umockdev_testbed_set_property(testbed_, hidraw.c_str(), "MAJOR", std::to_string(major(slave.st_rdev)).c_str());
    umockdev_testbed_set_property(testbed_, hidraw.c_str(), "MINOR", std::to_string(minor(slave.st_rdev)).c_str());
    char* sys = umockdev_testbed_get_sys_dir(testbed_);
    const std::filesystem::path charLinks = std::filesystem::path(sys) / "dev" / "char";
    std::error_code ignored;
    std::filesystem::create_directories(charLinks, ignored);
    std::filesystem::remove(charLinks / number, ignored);
    // Relative, as in the kernel's sysfs: libudev follows it and expects to stay under /sys.
    std::filesystem::create_symlink(std::filesystem::path("../..") / hidraw.substr(5), charLinks / number, ignored);
    g_free(sys);
  }
  // The device link hidraw keeps to its hid device (the report descriptor is read through it).
  char* sys = umockdev_testbed_get_sys_dir(testbed_);
  std::error_code ignored;
  std::filesystem::create_symlink("../..", std::filesystem::path(sys) / hidraw.substr(5) / "device", ignored);
  g_free(sys);

  // A descriptor of our own on the slave, raw, so that one byte written into the master is
  // one readable byte for the poll hidapi makes before each read.
  ptyPeer_ = ptyMaster_ >= 0 ? ::ioctl(ptyMaster_, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (ptyPeer_ >= 0) {
    termios raw{};
    if (::tcgetattr(ptyPeer_, &raw) == 0) {
      ::cfmakeraw(&raw);
      (void)::tcsetattr(ptyPeer_, TCSANOW, &raw);
    }
  }
  input_.clear();
  appearance_ = appearance;
  node_ = node;
  ++arrivals_;
  present_ = true;
  changed_.notify_all();
}

void EmulatedHidraw::LeaveLocked() {
  // What the kernel sends when the device goes; removing the testbed's device sends nothing.
  const std::string hidraw = HidrawDevicePath(appearance_);
  umockdev_testbed_uevent(testbed_, hidraw.c_str(), "remove");
  link_.reset();
  input_.clear();
  // Reads of the old appearance fail; a reader polling the node is woken for that.
  for (UMockdevIoctlClient* client : waitingReads_) {
    umockdev_ioctl_client_complete(client, -1, ENODEV);
    g_object_unref(client);
  }
  waitingReads_.clear();
  if (ptyMaster_ >= 0) {
    const char wake = 0;
    (void)!::write(ptyMaster_, &wake, 1);
  }
  if (ptyPeer_ >= 0) ::close(ptyPeer_);
  ptyPeer_ = -1;
  ptyMaster_ = -1;  // the testbed's, closed with the device
  // The node goes only with the device that has it, not with its parent.
  umockdev_testbed_remove_device(testbed_, hidraw.c_str());
  umockdev_testbed_remove_device(testbed_, kUsbDevice);
  RemoveDanglingLinks();
  ++removals_;
  present_ = false;
  changed_.notify_all();
}

void EmulatedHidraw::RemoveDanglingLinks() {
  // Removing a device leaves its links under /sys/bus (and ours under /sys/dev) behind, and
  // adding it again would trip over them.
  char* sys = umockdev_testbed_get_sys_dir(testbed_);
  const std::filesystem::path root(sys);
  g_free(sys);
  std::error_code ignored;
  std::vector<std::filesystem::path> dangling;
  for (const char* folder : {"bus", "class", "dev"}) {
    for (auto it = std::filesystem::recursive_directory_iterator(root / folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_symlink(ignored) && !std::filesystem::exists(it->path(), ignored)) dangling.push_back(it->path());
    }
  }
  for (const auto& link : dangling) std::filesystem::remove(link, ignored);
}

bool EmulatedHidraw::LiveLocked(UMockdevIoctlClient* client) const {
  const auto found = clients_.find(client);
  return present_ && found != clients_.end() && found->second == appearance_;
}

void EmulatedHidraw::SignalReadableLocked() {
  if (ptyMaster_ < 0) return;
  const char one = 1;
  (void)!::write(ptyMaster_, &one, 1);
}

void EmulatedHidraw::ConsumeReadableLocked() {
  if (ptyPeer_ < 0) return;
  char byte = 0;
  (void)!::read(ptyPeer_, &byte, 1);
}

void EmulatedHidraw::ServeReadsLocked() {
  while (!waitingReads_.empty()) {
    UMockdevIoctlClient* client = waitingReads_.front();
    if (!LiveLocked(client)) {
      umockdev_ioctl_client_complete(client, -1, ENODEV);
    } else if (!input_.empty()) {
      UMockdevIoctlData* buffer = Arg(client);
      const std::vector<std::uint8_t>& report = input_.front();
      // One report a read, cut to the reader's buffer, as hidraw does.
      const std::size_t size = std::min(report.size(), static_cast<std::size_t>(std::max(0, buffer->data_len)));
      std::memcpy(buffer->data, report.data(), size);
      input_.pop_front();
      ConsumeReadableLocked();
      umockdev_ioctl_client_complete(client, static_cast<long>(size), 0);
    } else {
      return;  // completed when a report arrives
    }
    waitingReads_.pop_front();
    g_object_unref(client);
  }
}

// --- umockdev's thread ---

void EmulatedHidraw::ClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  auto& emulation = *static_cast<EmulatedHidraw*>(self);
  std::lock_guard lock(emulation.mutex_);
  // Opened while no device was there: it never works.
  emulation.clients_[client] = emulation.present_ ? emulation.appearance_ : 0;
}

int EmulatedHidraw::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  auto& emulation = *static_cast<EmulatedHidraw*>(self);
  {
    std::lock_guard lock(emulation.mutex_);
    if (!emulation.LiveLocked(client)) {
      umockdev_ioctl_client_complete(client, -1, ENODEV);
      return TRUE;
    }
  }
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* arg = Arg(client);
  if (request == HIDIOCGRDESCSIZE) {
    UMockdevIoctlData* size = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), nullptr);
    if (size == nullptr) return FALSE;
    const int length = sizeof kReportDescriptor;
    std::memcpy(size->data, &length, sizeof length);
    umockdev_ioctl_client_complete(client, 0, 0);
    return TRUE;
  }
  if (request == HIDIOCGRDESC) {
    UMockdevIoctlData* descriptor = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), nullptr);
    if (descriptor == nullptr) return FALSE;
    hidraw_report_descriptor value{};
    value.size = sizeof kReportDescriptor;
    std::memcpy(value.value, kReportDescriptor, sizeof kReportDescriptor);
    std::memcpy(descriptor->data, &value, sizeof value);
    umockdev_ioctl_client_complete(client, 0, 0);
    return TRUE;
  }
  if (request == HIDIOCGRAWINFO) {
    UMockdevIoctlData* info = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_devinfo), nullptr);
    if (info == nullptr) return FALSE;
    hidraw_devinfo value{};
    value.bustype = 3;  // USB
    value.vendor = static_cast<__s16>(kControllerVendorId);
    value.product = static_cast<__s16>(kControllerProductId);
    std::memcpy(info->data, &value, sizeof value);
    umockdev_ioctl_client_complete(client, 0, 0);
    return TRUE;
  }
  umockdev_ioctl_client_complete(client, -1, ENOTTY);
  return TRUE;
}

int EmulatedHidraw::HandleRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  auto& emulation = *static_cast<EmulatedHidraw*>(self);
  std::lock_guard lock(emulation.mutex_);
  emulation.waitingReads_.push_back(static_cast<UMockdevIoctlClient*>(g_object_ref(client)));
  emulation.ServeReadsLocked();
  return TRUE;
}

int EmulatedHidraw::HandleWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  auto& emulation = *static_cast<EmulatedHidraw*>(self);
  UMockdevIoctlData* buffer = Arg(client);
  std::vector<std::uint8_t> report(buffer->data, buffer->data + std::max(0, buffer->data_len));
  {
    std::lock_guard lock(emulation.mutex_);
    emulation.writes_.push_back(
        PendingWrite{static_cast<UMockdevIoctlClient*>(g_object_ref(client)), std::move(report)});
  }
  // The write completes once the model has taken the report off the wire (the pump).
  emulation.changed_.notify_all();
  return TRUE;
}

}  // namespace torq::testing
