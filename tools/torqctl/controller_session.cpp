/*
 * Carries out one torqctl run against a controller, real or virtual, and turns each failure into
 * an exit code and a sentence saying what to do next. Begin builds a chain of transports (the bus,
 * an optional trace, the interrupt wrapper) and the workspace on top, and has to run before the
 * other steps. Connect then picks a controller and remembers its record, the load methods change
 * the live configuration in memory, and Write or UpdateFirmware sends changes through the service.
 * The steps share one State, whose interrupt record and progress tap are also held by the
 * transport. Finish lets the controller go and saves a virtual one.
 */
#include "tools/torqctl/controller_session.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "connection/controller_connection.h"
#include "controller/controller_workspace.h"
#include "controller/firmware_update.h"
#include "controller/status_progress.h"
#include "device/controller_lock.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "platform/console/interrupt_watcher.h"
#include "platform/files/picked_file.h"
#include "platform/hid/hid_transport.h"
#include "platform/hid/system_hid_transport.h"
#include "profiles/profile_file.h"
#include "profiles/profile_storage.h"
#include "profiles/write_journal.h"
#include "sim/virtual_controller.h"
#include "status/program_status.h"
#include "tools/torqctl/interruptible_transport.h"
#include "tools/torqctl/link_trace.h"
#include "tools/torqctl/one_line.h"
#include "tools/torqctl/virtual_controller_store.h"

namespace torq::torqctl {
namespace {

// Given as the holder's name when the virtual store is loaded and when List takes a controller's
// lock.
constexpr const char* kProgramName = "torqctl";
// How long a controller that was reset may take to be back on the bus.
constexpr int kReturnAfterResetMs = 10000;
// With 10000 ms in all, a controller that stays away is looked for about 100 times before the wait
// gives up.
constexpr int kReturnPollMs = 100;

std::string Hex4(std::uint16_t value) {
  // "0x" with four digits and the closing zero takes 7 bytes, and a 16-bit value has no fifth
  // digit, so 8 are enough: 0x12 becomes "0x0012".
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

// Why a present controller could not be opened, as far as the system tells.
ControllerAccess ClassifyOpenFailure(const std::string& path) {
  // A path the lock code does not accept is not probed. It gets the general answer, which
  // ConnectTo words as advice to unplug and retry.
  if (!IsLockableDevicePath(path)) return ControllerAccess::NotOpenable;
  switch (DiagnoseDeviceOpen(path).kind) {
    case DeviceOpenError::PermissionDenied: return ControllerAccess::NoPermission;
    case DeviceOpenError::Busy: return ControllerAccess::Busy;
    default: return ControllerAccess::NotOpenable;
  }
}

// Copies the panel's values out of their atomics. A null heading or step leaves that field of the
// sample at its default.
ProgressSample SampleProgress(const ProgramStatus& status) {
  ProgressSample sample;
  if (const char* heading = status.progressHeading.load()) sample.heading = heading;
  if (const char* step = status.progressStep.load()) sample.step = step;
  sample.percent = status.progressPercent.load();
  return sample;
}

// The progress panel's values each time they change, looked at before every report the
// service sends and once when an operation ends, and passed to the operation's listener.
class ProgressTap {
 public:
  // The status whose progress values are looked at; none yet: nothing to sample.
  void Watch(const ProgramStatus* status) { status_.store(status); }
  // Where the changes go while an operation runs; an empty listener drops them.
  void Listen(ProgressListener listener) {
    // The same mutex guards last_ and the copy of the listener taken in Sample, so a listener can
    // be replaced while another thread samples.
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
  }

  // Compares the present values with the last ones seen and reports a difference once. Repeated
  // calls with unchanged values end at the comparison, which is what makes it cheap enough to call
  // before each report.
  void Sample() {
    const ProgramStatus* status = status_.load();
    if (status == nullptr) return;
    const ProgressSample now = SampleProgress(*status);
    ProgressListener listener;
    {
      std::lock_guard lock(mutex_);
      if (now.heading == last_.heading && now.step == last_.step && now.percent == last_.percent) return;
      // Remembered even when no listener is set, so a listener that comes later hears of changes
      // from then on and not of old values.
      last_ = now;
      listener = listener_;
    }
    // Called on the copy, after the lock is released: a slow listener holds nobody up, and one
    // that calls back into the tap does not deadlock.
    if (listener) listener(now);
  }

 private:
  // Atomic and outside the mutex, because the session sets and clears it independently of the
  // listener.
  std::atomic<const ProgramStatus*> status_{nullptr};
  std::mutex mutex_;
  // Placeholder values that make the first real sample count as a change, so an operation that
  // starts at 0 percent is still reported.
  ProgressSample last_{"-", "-", -1};
  ProgressListener listener_;
};

// Passes one operation's progress to listener from its start to its end.
class FollowProgress {
 public:
  // The tap is held by reference and must outlive this object.
  FollowProgress(ProgressTap& tap, ProgressListener listener) : tap_(tap) { tap_.Listen(std::move(listener)); }
  ~FollowProgress() {
    // The last sample has to come before the listener is dropped. The other way round, a change
    // made after the final report, such as the closing percentage, would not reach it.
    tap_.Sample();
    tap_.Listen(nullptr);
  }
  // A copy would drop the listener when it was destroyed, while the original was still following.
  FollowProgress(const FollowProgress&) = delete;
  FollowProgress& operator=(const FollowProgress&) = delete;

 private:
  ProgressTap& tap_;
};

}  // namespace

std::string PermissionHint() {
  return "install the udev rule 70-torq-controller.rules in /usr/lib/udev/rules.d (the package does; from a "
         "source build copy platform/hid/hidapi/70-torq-controller.rules), then plug the controller in again";
}

// What the session keeps between its steps. It is also the ControllerReturn handed to the firmware
// update, so the service can call AwaitReconnect here while the update is running.
struct ControllerSession::State : ControllerReturn {
  SessionOptions options;
  // A reference to the caller's flag, which must outlive the session. It is read anew at each
  // decision, since a signal may arrive at any moment.
  const std::atomic<bool>& interrupted;
  // Shared with the interrupt wrapper. The failure texts read flashChanged and stoppedWrite from
  // it to tell what an interrupt left on the controller.
  std::shared_ptr<InterruptRecord> interruptRecord = std::make_shared<InterruptRecord>();
  // Shared because the transport's callback keeps its own pointer to it, so the tap exists for as
  // long as the transport may call it.
  std::shared_ptr<ProgressTap> progressTap = std::make_shared<ProgressTap>();
  VirtualControllerStore store;
  // Set once the store has loaded. Finish saves on this flag, so a store that failed to load is
  // not written back.
  bool virtualLoaded = false;
  std::string path;                  // the controller connected to
  ConfigurationRecord readRecord{};  // as read at the last connect
  bool readRecordValid = false;      // ... and it was the controller's own, not the defaults
  // What the service works on, over the session's transport; built by Begin. No engine and
  // no dialogs: the window's log lines and boxes are not this tool's.
  std::unique_ptr<ControllerWorkspace> workspace;
  // The connect failure a firmware update's reconnect ended with, in torqctl's words.
  Outcome reconnectFailure;

  State(SessionOptions sessionOptions, const std::atomic<bool>& interruptFlag)
      : options(std::move(sessionOptions)), interrupted(interruptFlag) {}

  [[nodiscard]] bool Virtual() const { return !options.virtualDir.empty(); }

  // Set by the watcher: which signal interrupted the run.
  const std::atomic<int>* interruptSignal = nullptr;
  // Falls back to SIGINT when no signal source was set, so the sentence always has a name in it.
  [[nodiscard]] std::string InterruptedBy() const {
    return std::string("interrupted by ") +
           InterruptName(interruptSignal != nullptr ? interruptSignal->load() : SIGINT);
  }
  [[nodiscard]] ControllerService& Service() { return workspace->service; }
  [[nodiscard]] ProgramStatus& Status() { return workspace->status; }

  // The controller to use: the one named, else the first on the bus.
  [[nodiscard]] std::optional<std::string> ChooseController() const {
    const std::shared_ptr<HidTransport>& transport = workspace->connection.link().transport;
    if (!transport) return std::nullopt;
    for (const HidDeviceInfo& info : transport->Enumerate(kControllerVendorId, kControllerProductId)) {
      // With no path given the first controller listed is taken. A given path is matched by
      // SameDevicePath, and the spelling returned is the bus's, not the user's.
      if (options.devicePath.empty() || SameDevicePath(info.path, options.devicePath)) return info.path;
    }
    return std::nullopt;
  }

  // After a reset the controller leaves the bus and comes back, perhaps under a new path.
  [[nodiscard]] std::optional<std::string> WaitForReturn() const {
    const LinkContext& link = workspace->connection.link();
    // The deadline is fixed once at the start, so time spent enumerating counts towards the 10
    // seconds.
    const std::uint64_t end = link.NowMs() + kReturnAfterResetMs;
    for (;;) {
      const std::shared_ptr<HidTransport>& transport = link.transport;
      const auto present = transport->Enumerate(kControllerVendorId, kControllerProductId);
      // The whole list is searched for the old path before another one is considered, so with two
      // controllers plugged in the one that was reset is preferred to whichever is listed first.
      for (const HidDeviceInfo& info : present)
        if (SameDevicePath(info.path, path)) return info.path;
      // A different path is accepted when the user named none. With a named controller the wait
      // goes on for that path alone, since another device might be a different controller.
      if (!present.empty() && options.devicePath.empty()) return present.front().path;
      // Tested after the search, so the bus is looked at once more even when time has just run out
      // or an interrupt has come.
      if (link.NowMs() >= end || interrupted) return std::nullopt;
      link.Sleep(kReturnPollMs);
    }
  }

  // The connect sequence on path; the Outcome says why it did not connect.
  [[nodiscard]] Outcome ConnectTo(const std::string& devicePath) {
    // Stored before the attempt, so it names the last controller tried even when connecting fails.
    // WaitForReturn compares against it after a reset.
    path = devicePath;
    const ControllerResult<torq::ControllerSnapshot> connected = Service().Connect(devicePath);
    if (connected.Ok()) return Outcome::Success();
    const ControllerError& error = connected.GetError();
    // Asked before the stage, because an interrupt can make any step of the sequence fail and the
    // stage alone would then blame the controller.
    if (interrupted) return Outcome::Fail(ExitCode::Failed, InterruptedBy() + " while connecting to " + devicePath);
    switch (error.stage) {
      case ControllerStage::Locked:
        // A lock whose holder is not known falls through to the general message at the end, as
        // there is no program to name.
        if (const std::optional<LockHolder>& holder = workspace->connection.RefusedBy()) {
          return Outcome::Fail(ExitCode::Busy, "controller " + devicePath + " is in use by " +
                                                   DescribeLockHolder(*holder) + ": close that program and try again");
        }
        break;
      case ControllerStage::NotOpened:
        // The system is asked again after the failed open, so the answer describes the device at
        // this moment. Permission and busy get exit codes of their own for scripts to tell apart.
        switch (ClassifyOpenFailure(devicePath)) {
          case ControllerAccess::NoPermission:
            return Outcome::Fail(ExitCode::NoPermission,
                                 "cannot open controller " + devicePath + ": no permission: " + PermissionHint());
          case ControllerAccess::Busy:
            return Outcome::Fail(ExitCode::Busy, "cannot open controller " + devicePath +
                                                     ": another program holds it: close that program and try again");
          default:
            return Outcome::Fail(ExitCode::Failed,
                                 "cannot open controller " + devicePath + ": unplug it, plug it in again and retry");
        }
      default: break;
    }
    return Outcome::Fail(ExitCode::Failed, "controller " + devicePath +
                                               " did not answer the connect sequence: unplug it, plug it in again "
                                               "and retry");
  }

  // Vendor, product and serial number of the open device, under which the journal files its
  // settings. Without an open device there is no identity: Write then skips the journal and
  // LoadPrevious refuses.
  [[nodiscard]] std::optional<ControllerIdentity> Identity() const {
    const std::shared_ptr<HidDevice> device = workspace->connection.Device();
    if (!device || !device->HidDevHandle) return std::nullopt;
    const HidConnection& handle = *device->HidDevHandle;
    return ControllerIdentity{handle.VendorId(), handle.ProductId(), handle.SerialNumber()};
  }

  // A firmware update's wait for the controller it reset, as the service asks for it.
  ControllerResult<void> AwaitReconnect(ControllerStage stage) override {
    // No controller in time, or an interrupt, leaves reconnectFailure at success. FirmwareFailure
    // takes that as the sign that connecting was never tried and uses its own words.
    const std::optional<std::string> back = WaitForReturn();
    if (!back) return Fail(ControllerError::At(stage, "the controller did not come back"));
    // Kept whole because the ControllerError returned to the service has no room for an exit code:
    // a Busy or NoPermission found here would otherwise end as a plain failure.
    reconnectFailure = ConnectTo(*back);
    if (!reconnectFailure.Ok()) return Fail(ControllerError::At(stage, reconnectFailure.error));
    return Success<ControllerError>();
  }

  // Words an interrupt by what had reached the flash. The cases go from least to most harm done
  // only in the first two tests; what remains is a flash that was changed without a write being
  // stopped halfway.
  [[nodiscard]] Outcome Interrupted(const std::string& what) const {
    if (!interruptRecord->flashChanged)
      return Outcome::Fail(ExitCode::Failed, what + " " + InterruptedBy() + ": nothing on the controller was changed");
    if (interruptRecord->stoppedWrite) {
      return Outcome::Fail(ExitCode::Failed, what + " " + InterruptedBy() +
                                                 " after the report in flight: the "
                                                 "controller's flash is only partly written; run the same "
                                                 "command again to write it whole");
    }
    return Outcome::Fail(ExitCode::Failed, what + " " + InterruptedBy() +
                                               " after the report in flight; run the same "
                                               "command again to finish it");
  }

  // torqctl's words for a failed record write with its read-back.
  [[nodiscard]] Outcome RecordWriteFailure(const std::string& what, const ControllerError& error) const {
    // Chosen by how far the write got, because the advice differs: nothing written, written but
    // not checked, written and found different, or failed on the way.
    switch (error.stage) {
      case ControllerStage::FirmwareTooOld:
        return Outcome::Fail(ExitCode::Failed,
                             what + ": the controller's firmware " +
                                 Hex4(static_cast<std::uint16_t>(workspace->status.controllerFirmware.load())) +
                                 " is older than " + Hex4(CarriedFirmwareVersion()) +
                                 ": run 'torqctl firmware update' first; nothing was written");
      case ControllerStage::ReadBack:
        // The record is already whole at this stage, so the user is told to check it and not to
        // write it again.
        if (interrupted) {
          return Outcome::Fail(ExitCode::Failed, what + " " + InterruptedBy() +
                                                     " after the record was written whole, "
                                                     "before it was read back: check it with 'torqctl info'");
        }
        return Outcome::Fail(ExitCode::Failed, what +
                                                   ": the record could not be read back: unplug the controller, "
                                                   "plug it in again and check with 'torqctl info'");
      case ControllerStage::ReadBackDiffers:
        return Outcome::Fail(ExitCode::Failed, what +
                                                   ": the record read back differs from the one written: run the "
                                                   "command again; if it keeps failing the controller's flash is "
                                                   "worn");
      default:
        // An interrupt is asked about in this general case, where Interrupted can tell from the
        // record whether the flash was touched.
        if (interrupted) return Interrupted(what);
        return Outcome::Fail(ExitCode::Failed, what +
                                                   ": writing the record to the controller failed: unplug it, "
                                                   "plug it in again and retry");
    }
  }

  // torqctl's words for a failed firmware update.
  [[nodiscard]] Outcome FirmwareFailure(const ControllerError& error) const {
    // Each stage leaves the controller in a different state, and the command suggested follows
    // from it: update again while the firmware is missing, reset once only the default settings
    // are.
    switch (error.stage) {
      case ControllerStage::ClearIdentity:
        if (interrupted) return Interrupted("firmware update");
        return Outcome::Fail(ExitCode::Failed, "firmware update: " + error.Reason() +
                                                   ": unplug the controller, plug it in again and retry");
      case ControllerStage::AwaitBootProgram:
        // The connect failure goes first because it is more exact, and ConnectTo has already
        // worded an interrupt that came while connecting.
        if (!reconnectFailure.Ok()) return reconnectFailure;
        if (interrupted) return Interrupted("firmware update");
        return Outcome::Fail(ExitCode::Failed,
                             "firmware update: the controller did not come back after its reset: "
                             "unplug it, plug it in again and run 'torqctl firmware update' again");
      case ControllerStage::Reprogram:
        if (interrupted) {
          // An interrupt before the first change to the flash leaves the old state, so the general
          // words apply and not the ones about the boot program.
          if (!interruptRecord->flashChanged) return Interrupted("firmware update");
          return Outcome::Fail(ExitCode::Failed, "firmware update " + InterruptedBy() +
                                                     " after the report in flight (" + error.Reason() +
                                                     "): the new firmware is not in place, so the controller starts "
                                                     "its boot program; run 'torqctl firmware update --yes' to finish");
        }
        return Outcome::Fail(ExitCode::Failed, "firmware update: " + error.Reason() +
                                                   ": the controller keeps its boot program; run 'torqctl firmware "
                                                   "update --yes' again");
      case ControllerStage::AwaitRestart:
        // Unlike at AwaitBootProgram, an interrupt outranks the stored connect failure. The new
        // firmware is in by now, so what the user needs to hear is that the default settings are
        // still to be written.
        if (!reconnectFailure.Ok()) {
          if (!interrupted) return reconnectFailure;
          return Outcome::Fail(ExitCode::Failed,
                               "firmware update " + InterruptedBy() +
                                   " after the new firmware was installed, before the default settings were "
                                   "written: run \'torqctl reset --yes\'");
        }
        return Outcome::Fail(ExitCode::Failed,
                             "firmware update: the controller did not come back after the update: "
                             "unplug it and plug it in again");
      // The firmware itself is done here, so both texts send the user to a reset and neither to
      // another update.
      case ControllerStage::WriteDefaults:
        if (interrupted) {
          return Outcome::Fail(ExitCode::Failed,
                               "firmware update " + InterruptedBy() +
                                   " after the new firmware was installed, before the default settings were "
                                   "written: run \'torqctl reset --yes\'");
        }
        return Outcome::Fail(ExitCode::Failed,
                             "firmware update: the firmware is in place but writing the default "
                             "settings failed (" +
                                 OneLine(error.Reason()) + "): run 'torqctl reset --yes'");
      default:
        return Outcome::Fail(ExitCode::Failed,
                             "firmware update: the controller reports " +
                                 Hex4(static_cast<std::uint16_t>(workspace->status.controllerFirmware.load())) +
                                 " instead of " + Hex4(CarriedFirmwareVersion()) + " after the update: run it again");
    }
  }
};

// Stores its arguments and touches no device; the bus is first opened in Begin.
ControllerSession::ControllerSession(SessionOptions options, const std::atomic<bool>& interrupted)
    : state_(std::make_unique<State>(std::move(options), interrupted)) {}

ControllerSession::~ControllerSession() {
  // There is no workspace when Begin was not called or ended early. After Finish this is the
  // second call for the same connection.
  if (state_->workspace) state_->workspace->connection.ControllerRemoved();
  // The status lives inside the workspace, while a transport held elsewhere may keep the tap alive
  // longer. Clearing the pointer keeps a late sample from reading freed memory.
  state_->progressTap->Watch(nullptr);
}

Outcome ControllerSession::Begin() {
  State& state = *state_;
  std::shared_ptr<HidTransport> bus;
  if (state.Virtual()) {
    // The store locks the flash file itself for the whole run.
    if (Outcome loaded = state.store.Load(state.options.virtualDir, kProgramName); !loaded.Ok()) return loaded;
    // Set before the first record is written below, so Finish saves the store even when that write
    // fails.
    state.virtualLoaded = true;
    bus = state.store.Transport();
  } else {
    bus = CreateSystemHidTransport();
  }
  // Placed beneath the interrupt wrapper, so the trace shows what the wrapper passes on and not
  // what it holds back.
  if (state.options.linkTrace) bus = std::make_shared<TracingTransport>(bus, state.options.linkTrace);
  // The callback captures the shared tap and not the State, so it does not depend on the session's
  // lifetime.
  state.workspace = std::make_unique<ControllerWorkspace>(
      std::make_shared<InterruptibleTransport>(bus, state.interrupted, state.interruptRecord,
                                               [tap = state.progressTap] { tap->Sample(); }),
      Reporter());
  // Possible only now that the workspace exists. The workspace is held by pointer, so the address
  // of its status stays the same.
  state.progressTap->Watch(&state.workspace->status);

  if (state.Virtual() && state.store.Fresh()) {
    // A new controller gets the built-in record, stamped by the tool's own record write.
    HidDevice device(state.workspace->connection.link());
    // A local path, not State's: this opens the device directly, without the connect sequence, and
    // the session does not count as connected afterwards.
    const std::optional<std::string> path = state.ChooseController();
    ConfigurationRecord record = DefaultRecord();
    // The order of the tests matters: the path is dereferenced only once it is known to exist, and
    // the record is written only to a device that opened.
    if (!path || !OpenControllerPath(device, *path) || !WriteConfiguration(device, record))
      return Outcome::Fail(ExitCode::Failed, "virtual controller: writing its first record failed");
  }
  return Outcome::Success();
}

// Looks at each controller on its own and closes none of the list to a failure: one that is busy
// or will not open is still listed, with the reason. Before Begin the list is empty.
std::vector<ListedController> ControllerSession::List() {
  std::vector<ListedController> listed;
  if (!state_->workspace) return listed;
  const LinkContext& link = state_->workspace->connection.link();
  const std::shared_ptr<HidTransport>& transport = link.transport;
  if (!transport) return listed;
  for (const HidDeviceInfo& info : transport->Enumerate(kControllerVendorId, kControllerProductId)) {
    ListedController entry{info.path, info.vendorId, info.productId, std::nullopt, ControllerAccess::Openable, ""};
    // Lives for one turn of the loop, so each controller is locked while it is questioned and not
    // while the others are.
    ControllerLock lock;
    // Only a lock held by another program skips the device, which is then not disturbed by an
    // open. Any other outcome goes on to try it.
    if (lock.Acquire(info.path, kProgramName) == LockOutcome::HeldByOther) {
      entry.access = ControllerAccess::Busy;
      entry.holder = DescribeLockHolder(lock.Holder());
      listed.push_back(entry);
      continue;
    }
    HidDevice device(link);
    if (!OpenControllerPath(device, info.path)) {
      entry.access = ClassifyOpenFailure(info.path);
    } else {
      // The version is asked for as the connect sequence asks: after the radio state.
      std::uint16_t version = 0;
      // If either exchange fails the firmware stays empty and the controller is still listed as
      // openable.
      if (SendRadioState(device) && ReadFirmwareVersion(device, version)) entry.firmware = version;
    }
    listed.push_back(entry);
  }
  return listed;
}

Outcome ControllerSession::Connect() {
  State& state = *state_;
  const std::optional<std::string> path = state.ChooseController();
  if (!path) {
    if (!state.options.devicePath.empty())
      return Outcome::Fail(ExitCode::NoController, "no controller at " + state.options.devicePath +
                                                       ": run 'torqctl list' to see the controllers on the bus");
    return Outcome::Fail(ExitCode::NoController,
                         "no controller found: plug the controller in and try again ('torqctl list' shows the bus)");
  }
  Outcome connected = state.ConnectTo(*path);
  if (connected.Ok()) {
    // A copy, because the live record is edited before Write, which needs the old one to keep for
    // 'restore --previous'.
    state.readRecord = state.workspace->live.record;
    // A dirty configuration right after connecting means the controller's own record was not
    // valid, so the defaults standing in for it must not be kept as its earlier settings.
    state.readRecordValid = !state.workspace->live.configDirty;
  }
  return connected;
}

ControllerSnapshot ControllerSession::Snapshot() const {
  ControllerSnapshot snapshot;
  // Assigns the service's part through the base class and leaves the path, which is torqctl's
  // addition, to be filled in next.
  static_cast<torq::ControllerSnapshot&>(snapshot) = state_->Service().Snapshot();
  snapshot.path = state_->path;
  return snapshot;
}

// Hands out references into the workspace: Begin must have run, and they are good only while the
// session exists. Changes made through them stay in memory until Write.
SetupTarget ControllerSession::Setup() {
  ControllerWorkspace& workspace = *state_->workspace;
  return SetupTarget{workspace.live, &workspace.combos, &workspace.comboDatabase};
}

CustomImageBuffer& ControllerSession::CustomImage() { return state_->workspace->customImage; }
// Filling the buffer does not set this mark. Write passes both to the journal entry, which needs
// it to know that a picture is held.
void ControllerSession::HoldCustomImage() { state_->workspace->customImageHeld = true; }

// The reference stays good but its content moves on: after a successful Write it is the record
// just written.
const ConfigurationRecord& ControllerSession::RecordAsRead() const { return state_->readRecord; }

Outcome ControllerSession::Backup(const std::string& file) {
  // The service backs up to a named file, so standard output is served here, with the same refusal
  // of a record that is not valid.
  if (file == "-") {
    const ControllerWorkspace& workspace = *state_->workspace;
    if (workspace.live.configDirty) {
      return Outcome::Fail(ExitCode::Failed,
                           "backup: the controller's record is not valid, so there is nothing to "
                           "back up: restore a profile or run 'torqctl reset --yes'");
    }
    const ProfileBytes bytes = BuildProfile(workspace.live.record);
    // Both calls are checked because output is buffered: a full disk or closed pipe may show only
    // at the flush.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
      return Outcome::Fail(ExitCode::Failed, "backup: cannot write the profile to standard output");
    return Outcome::Success();
  }
  const ControllerResult<void> saved = state_->Service().Backup(file);
  if (saved.Ok()) return Outcome::Success();
  if (saved.GetError().stage == ControllerStage::NothingToBackUp) {
    return Outcome::Fail(ExitCode::Failed,
                         "backup: the controller's record is not valid, so there is nothing to "
                         "back up: restore a profile or run 'torqctl reset --yes'");
  }
  return Outcome::Fail(ExitCode::Failed, "backup: " + OneLine(saved.GetError().Reason()) + ": cannot write " + file +
                                             "; check that its folder exists and is writable");
}

// Puts a profile into the live configuration and sends nothing; a Write has to follow. The name is
// used for the message alone.
Outcome ControllerSession::LoadProfile(std::span<const std::uint8_t> bytes, const std::string& name) {
  ControllerWorkspace& workspace = *state_->workspace;
  const Result<void> loaded = LoadProfileBytes(bytes, workspace.live, workspace.reporter);
  if (loaded.Ok()) return Outcome::Success();
  return Outcome::Fail(ExitCode::Failed, "restore: " + OneLine(loaded.GetError().reason) + " (" + name +
                                             "; nothing was written): choose a profile saved by this tool");
}

Outcome ControllerSession::LoadPrevious() {
  State& state = *state_;
  // The folder's files are kept per controller, so this works only after Connect has opened one.
  const std::optional<ControllerIdentity> controller = state.Identity();
  const WriteJournal journal(state.options.stateFolder);
  if (!controller || !journal.Enabled())
    return Outcome::Fail(ExitCode::Failed, "restore --previous: no folder to keep settings in ($HOME is not set)");
  const std::string path = journal.LastReadPath(*controller);
  // The limit is one byte above a profile's size, so that a file one byte too long is not taken
  // for one of the right length.
  const std::optional<std::vector<std::uint8_t>> bytes = ReadPickedFile(path, PROFILE_FILE_SIZE + 1);
  if (!bytes) {
    return Outcome::Fail(ExitCode::Failed, "restore --previous: no earlier settings of this controller are kept (" +
                                               path + "); nothing was written");
  }
  // Goes through the same checks as a file the user picked, so a damaged copy is refused before it
  // reaches the live configuration.
  return LoadProfile(*bytes, path);
}

void ControllerSession::LoadDefaults() {
  // As the window's "reset to defaults": the built-in record, everything marked for writing.
  LiveConfiguration& live = state_->workspace->live;
  live.record = DefaultRecord();
  live.MarkAllDirty();
}

Outcome ControllerSession::Write(const std::string& what, WriteSummary& summary) {
  State& state = *state_;
  ControllerWorkspace& workspace = *state.workspace;
  const auto started = std::chrono::steady_clock::now();
  // Read before the commit and kept, because the journal entry and the choice of failure text
  // below both depend on what was asked for, not on the state afterwards.
  summary.fullUpdate = workspace.live.configDirty;
  // What the controller holds now, and what this write puts there, go to the window's
  // folder first: the window then offers a write that was cut off back, and
  // 'restore --previous' finds the record this write replaces.
  const WriteJournal journal(state.options.stateFolder);
  const std::optional<ControllerIdentity> controller = state.Identity();
  if (controller && journal.Enabled()) {
    // Skipped when the controller's own record was not valid, which leaves an earlier good copy in
    // place. A failure here, or in keeping the journal below, is a warning and does not stop the
    // write.
    if (state.readRecordValid && !journal.KeepLastRead(*controller, state.readRecord))
      std::fprintf(stderr, "torqctl: warning: the controller's settings could not be kept in %s\n",
                   journal.LastReadPath(*controller).c_str());
    const WriteJournalEntry entry =
        JournalEntryFor(workspace.live, workspace.combos, HeldPicture{workspace.customImage, workspace.customImageHeld},
                        summary.fullUpdate);
    if (!journal.Keep(*controller, entry))
      std::fprintf(stderr, "torqctl: warning: the write journal could not be kept in %s\n",
                   journal.JournalPath(*controller).c_str());
  }
  StatusProgress sink(state.Status());
  ControllerResult<void> committed = Success<ControllerError>();
  {
    // No listener is passed, so progress during a write is dropped, and any listener set earlier
    // is replaced.
    const FollowProgress follow(*state.progressTap, nullptr);
    committed = state.Service().Commit(sink);
  }
  // Set before the result is looked at, so a failed write reports its time too. It includes the
  // journal work above.
  summary.durationMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  if (!committed.Ok()) {
    // A failed write leaves its journal, so that the window offers the set-up back.
    const ControllerError& error = committed.GetError();
    // A write of the record alone always gets the record's texts. A full update gets them for
    // these three stages only: failing at ReadBack it says the record could not be read back,
    // while failing at another stage it goes on to the two answers below.
    if (!summary.fullUpdate || error.stage == ControllerStage::FirmwareTooOld ||
        error.stage == ControllerStage::ReadBack || error.stage == ControllerStage::ReadBackDiffers)
      return state.RecordWriteFailure(what, error);
    if (state.interrupted) return state.Interrupted(what);
    return Outcome::Fail(ExitCode::Failed, what + ": " + OneLine(error.Reason()) +
                                               ": unplug the controller, plug it in again and run the command again");
  }
  // Removed only after success. Dropping it earlier would lose the set-up if the write were then
  // cut off.
  if (controller && journal.Enabled() && !journal.Drop(*controller))
    std::fprintf(stderr, "torqctl: warning: the write journal %s could not be removed\n",
                 journal.JournalPath(*controller).c_str());
  workspace.live.unsavedChanges = false;
  // The record just written becomes the one read, so a second Write in the same session keeps this
  // one as the settings it replaces.
  state.readRecord = workspace.live.record;
  state.readRecordValid = true;
  return Outcome::Success();
}

Outcome ControllerSession::UpdateFirmware(const ProgressListener& progress) {
  State& state = *state_;
  // Cleared first, so that FirmwareFailure cannot report a connect failure from an earlier update.
  state.reconnectFailure = Outcome::Success();
  StatusProgress sink(state.Status());
  // Starts as a failure, so it does not pass for a finished update before the service has
  // answered.
  ControllerResult<FirmwareUpdateOutcome> updated = Fail(ControllerError{});
  {
    const FollowProgress follow(*state.progressTap, progress);
    // State goes in as the ControllerReturn: the service calls back into it when it has reset the
    // controller and needs it connected again.
    updated = state.Service().UpdateFirmware(state, sink);
  }
  if (!updated.Ok()) return state.FirmwareFailure(updated.GetError());
  return Outcome::Success();
}

ControllerWorkspace& ControllerSession::Workspace() { return *state_->workspace; }

// Tells whether an interrupt cut a write short, the case in which Interrupted calls the flash
// partly written.
bool ControllerSession::InterruptStoppedWrite() const { return state_->interruptRecord->stoppedWrite; }

Outcome ControllerSession::Finish() {
  if (ControllerWorkspace* workspace = state_->workspace.get()) {
    // The controller is let go before the store is saved, so the saved flash is the one the
    // session ended with.
    workspace->connection.ControllerRemoved();
  }
  // The destructor does not save, so a virtual run that skips Finish loses its changes. The
  // store's own outcome is returned, which makes a failed save fail the command.
  if (state_->virtualLoaded) return state_->store.Save();
  return Outcome::Success();
}

}  // namespace torq::torqctl

namespace torq::torqctl {
// Keeps the pointer and not the value, since the signal comes later. What it points to must
// outlive the session's use of it; null brings back the SIGINT wording.
void ControllerSession::SetInterruptSignal(const std::atomic<int>* signal) { state_->interruptSignal = signal; }
}  // namespace torq::torqctl
