#include "tools/torqctl/controller_session.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "app/journal_steps.h"
#include "app/program.h"
#include "app/state_machine.h"
#include "combos/combo_block.h"
#include "config/update_worker.h"
#include "connection/controller_connection.h"
#include "device/controller_lock.h"
#include "device/hid_device.h"
#include "device/protocol.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "firmware/firmware_update.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/hid/hid_transport.h"
#include "platform/hid/hidapi/device_open_error.h"
#include "platform/hid/hidapi/hidapi_transport.h"
#include "platform/files/picked_file.h"
#include "profiles/profile_file.h"
#include "profiles/profile_storage.h"
#include "profiles/write_journal.h"
#include "sim/virtual_controller.h"
#include "tools/torqctl/interruptible_transport.h"
#include "tools/torqctl/link_trace.h"
#include "tools/torqctl/one_line.h"
#include "tools/torqctl/virtual_controller_store.h"

namespace torq::torqctl {
namespace {

constexpr const char* kProgramName = "torqctl";
// How long a controller that was reset may take to be back on the bus.
constexpr int kReturnAfterResetMs = 10000;
constexpr int kReturnPollMs = 100;
// How often the worker's progress is looked at while it runs.
constexpr auto kProgressPoll = std::chrono::milliseconds(40);

std::uint16_t CarriedFirmwareVersion() {
  return InstalledApplicationVersion(FirmwareImage()).value_or(REQUIRED_FIRMWARE_VERSION);
}

std::string Hex4(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

// Why a present controller could not be opened, as far as the system tells.
ControllerAccess ClassifyOpenFailure(const std::string& path) {
  if (!IsLockableDevicePath(path)) return ControllerAccess::NotOpenable;
  switch (DiagnoseDeviceOpen(path).kind) {
    case DeviceOpenError::PermissionDenied:
      return ControllerAccess::NoPermission;
    case DeviceOpenError::Busy:
      return ControllerAccess::Busy;
    default:
      return ControllerAccess::NotOpenable;
  }
}

ProgressSample SampleProgress(const ShellState& shell) {
  ProgressSample sample;
  if (const char* heading = shell.progressHeading.load()) sample.heading = heading;
  if (const char* step = shell.progressStep.load()) sample.step = step;
  sample.percent = shell.progressPercent.load();
  return sample;
}

// The progress panel's values each time they change, looked at before every report a
// worker sends (on its thread) and by the waiting main thread.
class ProgressTap {
 public:
  // The program whose progress values are looked at; none yet: nothing to sample.
  void Watch(const ShellState* shell) { shell_.store(shell); }

  void Sample() {
    const ShellState* shell = shell_.load();
    if (shell == nullptr) return;
    const ProgressSample now = SampleProgress(*shell);
    std::lock_guard lock(mutex_);
    if (now.heading == last_.heading && now.step == last_.step && now.percent == last_.percent) return;
    last_ = now;
    pending_.push_back(now);
  }
  [[nodiscard]] std::vector<ProgressSample> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
  }

 private:
  std::atomic<const ShellState*> shell_{nullptr};
  std::mutex mutex_;
  ProgressSample last_{"-", "-", -1};
  std::vector<ProgressSample> pending_;
};

// Runs until busy() turns false, passing every change of the progress values on. The
// caller empties the tap before it starts the worker: a worker on a fast link may have
// sampled its first steps before this runs, and they belong to its run.
void FollowWorker(const std::function<bool()>& busy, ProgressTap& tap, const ProgressListener& progress) {
  for (;;) {
    const bool running = busy();
    tap.Sample();
    for (const ProgressSample& sample : tap.Take())
      if (progress) progress(sample);
    if (!running) return;
    std::this_thread::sleep_for(kProgressPoll);
  }
}

// The text of the last message box shown, or fallback when none was.
std::string LastBoxText(const ScriptedDialogs& dialogs, const std::string& fallback) {
  const std::vector<DialogCall> calls = dialogs.Calls();
  for (auto call = calls.rbegin(); call != calls.rend(); ++call)
    if (call->kind == DialogCall::Kind::Message) return call->text;
  return fallback;
}

}  // namespace

FirmwareState CompareFirmware(std::uint16_t reported, std::uint16_t carried) {
  if (reported == carried) return FirmwareState::UpToDate;
  return reported < carried ? FirmwareState::UpdateAvailable : FirmwareState::Newer;
}

std::string PermissionHint() {
  return "install the udev rule 70-torq-controller.rules in /usr/lib/udev/rules.d (the package does; from a "
         "source build copy platform/hid/hidapi/70-torq-controller.rules), then plug the controller in again";
}

struct ControllerSession::State {
  SessionOptions options;
  const std::atomic<bool>& interrupted;
  std::shared_ptr<InterruptRecord> interruptRecord = std::make_shared<InterruptRecord>();
  std::shared_ptr<ProgressTap> progressTap = std::make_shared<ProgressTap>();
  // The window's message boxes: nothing answers them, and their texts become torqctl's
  // error lines.
  ScriptedDialogs messages;
  VirtualControllerStore store;
  ControllerLock virtualLock;
  bool virtualLoaded = false;
  std::string path;  // the controller connected to
  ConfigurationRecord readRecord{};  // as read at the last connect
  bool readRecordValid = false;      // ... and it was the controller's own, not the defaults
  // The window's program state over the session's transport; built by Begin.
  std::unique_ptr<Program> program;

  State(SessionOptions sessionOptions, const std::atomic<bool>& interruptFlag)
      : options(std::move(sessionOptions)), interrupted(interruptFlag) {}

  [[nodiscard]] bool Virtual() const { return !options.virtualDir.empty(); }

  // The controller to use: the one named, else the first on the bus.
  [[nodiscard]] std::optional<std::string> ChooseController() const {
    const std::shared_ptr<HidTransport>& transport = program->connection.link().transport;
    if (!transport) return std::nullopt;
    for (const HidDeviceInfo& info : transport->Enumerate(kControllerVendorId, kControllerProductId)) {
      if (options.devicePath.empty() || SameDevicePath(info.path, options.devicePath)) return info.path;
    }
    return std::nullopt;
  }

  // After a reset the controller leaves the bus and comes back, perhaps under a new path.
  [[nodiscard]] std::optional<std::string> WaitForReturn() const {
    const LinkContext& link = program->connection.link();
    const std::uint64_t end = link.NowMs() + kReturnAfterResetMs;
    for (;;) {
      const std::shared_ptr<HidTransport>& transport = link.transport;
      const auto present = transport->Enumerate(kControllerVendorId, kControllerProductId);
      for (const HidDeviceInfo& info : present)
        if (SameDevicePath(info.path, path)) return info.path;
      if (!present.empty() && options.devicePath.empty()) return present.front().path;
      if (link.NowMs() >= end || interrupted) return std::nullopt;
      link.Sleep(kReturnPollMs);
    }
  }

  // The window's connect sequence on path; the Outcome says why it did not connect.
  [[nodiscard]] Outcome ConnectTo(const std::string& devicePath) {
    path = devicePath;
    messages.ClearCalls();
    program->connection.WriteRadioState(devicePath.c_str());
    if (interrupted && !program->shell.controllerConnected)
      return Outcome::Fail(ExitCode::Failed, "interrupted by Ctrl-C while connecting to " + devicePath);
    if (const std::optional<LockHolder>& holder = program->connection.RefusedBy()) {
      return Outcome::Fail(ExitCode::Busy, "controller " + devicePath + " is in use by " + DescribeLockHolder(*holder) +
                                               ": close that program and try again");
    }
    if (!program->connection.Device()) {
      switch (ClassifyOpenFailure(devicePath)) {
        case ControllerAccess::NoPermission:
          return Outcome::Fail(ExitCode::NoPermission,
                               "cannot open controller " + devicePath + ": no permission: " + PermissionHint());
        case ControllerAccess::Busy:
          return Outcome::Fail(ExitCode::Busy, "cannot open controller " + devicePath +
                                                   ": another program holds it: close that program and try again");
        default:
          break;
      }
      return Outcome::Fail(ExitCode::Failed,
                           "cannot open controller " + devicePath + ": unplug it, plug it in again and retry");
    }
    if (!program->shell.controllerConnected) {
      const std::string box = LastBoxText(messages, "");
      const std::string detail = box.empty() ? "" : " (" + OneLine(box) + ")";
      return Outcome::Fail(ExitCode::Failed, "controller " + devicePath + " did not answer the connect sequence" +
                                                 detail + ": unplug it, plug it in again and retry");
    }
    return Outcome::Success();
  }

  [[nodiscard]] Outcome Interrupted(const std::string& what) const {
    if (!interruptRecord->flashChanged)
      return Outcome::Fail(ExitCode::Failed, what + " interrupted by Ctrl-C: nothing on the controller was changed");
    if (interruptRecord->stoppedWrite) {
      return Outcome::Fail(ExitCode::Failed, what +
                                                 " interrupted by Ctrl-C after the report in flight: the "
                                                 "controller's flash is only partly written; run the same "
                                                 "command again to write it whole");
    }
    return Outcome::Fail(ExitCode::Failed, what +
                                               " interrupted by Ctrl-C after the report in flight; run the same "
                                               "command again to finish it");
  }

  // Reads the record back and compares it with what was written.
  [[nodiscard]] Outcome VerifyRecord(const std::string& what) const {
    const std::shared_ptr<HidDevice> device = program->connection.Device();
    std::array<std::uint8_t, CONFIG_RECORD_SIZE> stored{};
    if (!device || !ReadMemory(*device, CONFIG_RECORD_ADDRESS, stored)) {
      if (interrupted) {
        return Outcome::Fail(ExitCode::Failed, what +
                                                   " interrupted by Ctrl-C after the record was written whole, "
                                                   "before it was read back: check it with 'torqctl info'");
      }
      return Outcome::Fail(ExitCode::Failed, what +
                                                 ": the record could not be read back: unplug the controller, "
                                                 "plug it in again and check with 'torqctl info'");
    }
    const auto written = program->live.record.Bytes();
    if (!std::equal(written.begin(), written.end(), stored.begin())) {
      return Outcome::Fail(ExitCode::Failed, what +
                                                 ": the record read back differs from the one written: run the "
                                                 "command again; if it keeps failing the controller's flash is "
                                                 "worn");
    }
    return Outcome::Success();
  }

  // The full update as the window's write runs it; the message box it showed, if any.
  [[nodiscard]] std::optional<std::string> RunFullUpdate(const ProgressListener& progress) {
    messages.ClearCalls();
    (void)progressTap->Take();
    program->updater.Start(program->connection.Device());
    FollowWorker([this] { return program->shell.workerBusy.load(); }, *progressTap, progress);
    program->updater.Join();
    const std::string box = LastBoxText(messages, "");
    if (program->shell.stopAfterError || !box.empty()) return box.empty() ? "the controller update failed" : OneLine(box);
    return std::nullopt;
  }

  [[nodiscard]] std::optional<ControllerIdentity> Identity() const {
    const std::shared_ptr<HidDevice> device = program->connection.Device();
    if (!device || !device->HidDevHandle) return std::nullopt;
    const HidConnection& handle = *device->HidDevHandle;
    return ControllerIdentity{handle.VendorId(), handle.ProductId(), handle.SerialNumber()};
  }

  // After a firmware update the controller starts from the built-in configuration, which
  // the window writes with the full update (record, slot pictures); so do we.
  [[nodiscard]] Outcome WriteDefaultsAfterUpdate(const ProgressListener& progress) {
    LiveConfiguration& live = program->live;
    live.record = DefaultRecord();
    live.configDirty = true;
    for (auto& dirty : live.slotDirty) dirty = true;
    if (const std::optional<std::string> failed = RunFullUpdate(progress)) {
      const std::string box = *failed;
      if (interrupted) {
        return Outcome::Fail(ExitCode::Failed,
                             "firmware update interrupted by Ctrl-C after the new firmware was "
                             "installed, before the default settings were written: run "
                             "'torqctl reset --yes'");
      }
      return Outcome::Fail(ExitCode::Failed,
                           "firmware update: the firmware is in place but writing the default "
                           "settings failed (" +
                               box + "): run 'torqctl reset --yes'");
    }
    live.unsavedChanges = false;
    return Outcome::Success();
  }
};

ControllerSession::ControllerSession(SessionOptions options, const std::atomic<bool>& interrupted)
    : state_(std::make_unique<State>(std::move(options), interrupted)) {}

ControllerSession::~ControllerSession() {
  if (state_->program) state_->program->connection.ControllerRemoved();
  state_->progressTap->Watch(nullptr);
}

Outcome ControllerSession::Begin() {
  State& state = *state_;
  std::shared_ptr<HidTransport> bus;
  if (state.Virtual()) {
    const std::string flashPath = VirtualControllerStore::FlashPath(state.options.virtualDir);
    switch (state.virtualLock.Acquire(flashPath, kProgramName)) {
      case LockOutcome::HeldByOther:
        return Outcome::Fail(ExitCode::Busy, "virtual controller " + state.options.virtualDir + " is in use by " +
                                                 DescribeLockHolder(state.virtualLock.Holder()) +
                                                 ": wait for it to finish and try again");
      case LockOutcome::Failed:
        return Outcome::Fail(ExitCode::Failed, "cannot lock the virtual controller: " + state.virtualLock.Error() +
                                                   ": check $XDG_RUNTIME_DIR");
      case LockOutcome::Taken:
      case LockOutcome::NotNeeded:
        break;
    }
    if (Outcome loaded = state.store.Load(state.options.virtualDir); !loaded.Ok()) return loaded;
    state.virtualLoaded = true;
    bus = state.store.Transport();
  } else {
    bus = CreateHidapiTransport();
  }
  if (state.options.linkTrace) bus = std::make_shared<TracingTransport>(bus, state.options.linkTrace);
  // No engine: the window's log lines are not written by this tool.
  state.program = std::make_unique<Program>(nullptr, &state.messages,
                                            std::make_shared<InterruptibleTransport>(
                                                bus, state.interrupted, state.interruptRecord,
                                                [tap = state.progressTap] { tap->Sample(); }));
  state.progressTap->Watch(&state.program->shell);
  // As the window does at start-up: the combos read back are matched with the database, so
  // that a write keeps them and their pictures.
  state.program->services.loadComboDatabase();
  state.program->shell.ellipsisWidth = state.program->services.computeEllipsisWidth();

  if (state.Virtual() && state.store.Fresh()) {
    // A new controller gets the built-in record, stamped by the tool's own record write.
    HidDevice device(state.program->connection.link());
    const std::optional<std::string> path = state.ChooseController();
    ConfigurationRecord record = DefaultRecord();
    if (!path || !OpenControllerPath(device, *path) || !WriteConfiguration(device, record))
      return Outcome::Fail(ExitCode::Failed, "virtual controller: writing its first record failed");
  }
  return Outcome::Success();
}

std::vector<ListedController> ControllerSession::List() {
  std::vector<ListedController> listed;
  if (!state_->program) return listed;
  const LinkContext& link = state_->program->connection.link();
  const std::shared_ptr<HidTransport>& transport = link.transport;
  if (!transport) return listed;
  for (const HidDeviceInfo& info : transport->Enumerate(kControllerVendorId, kControllerProductId)) {
    ListedController entry{info.path, info.vendorId, info.productId, std::nullopt, ControllerAccess::Openable, ""};
    ControllerLock lock;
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
    state.readRecord = state.program->live.record;
    state.readRecordValid = !state.program->live.configDirty;
  }
  return connected;
}

ControllerSnapshot ControllerSession::Snapshot() const {
  ControllerSnapshot snapshot;
  const Program& program = *state_->program;
  snapshot.path = state_->path;
  snapshot.reportedFirmware = static_cast<std::uint16_t>(program.shell.controllerFirmware.load());
  snapshot.carriedFirmware = CarriedFirmwareVersion();
  snapshot.firmwareHeader = program.shell.alreadyUpgraded;
  // The load refuses a record that fails its checks and marks the defaults that replace it
  // for upload; a record it accepted leaves nothing to upload.
  snapshot.recordValid = !program.live.configDirty;
  snapshot.record = program.live.record;
  const ActiveCombos& active = program.combos.active;
  for (int i = 0; i < active.count; ++i) snapshot.activeComboIds.push_back(active.ids[static_cast<std::size_t>(i)]);
  return snapshot;
}

SetupTarget ControllerSession::Setup() {
  Program& program = *state_->program;
  return SetupTarget{program.live, &program.combos, &program.comboDatabase};
}

const ConfigurationRecord& ControllerSession::RecordAsRead() const { return state_->readRecord; }

Outcome ControllerSession::Backup(const std::string& file) {
  Program& program = *state_->program;
  if (program.live.configDirty) {
    return Outcome::Fail(ExitCode::Failed,
                         "backup: the controller's record is not valid, so there is nothing to "
                         "back up: restore a profile or run 'torqctl reset --yes'");
  }
  if (file == "-") {
    const ProfileBytes bytes = BuildProfile(program.live.record);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
      return Outcome::Fail(ExitCode::Failed, "backup: cannot write the profile to standard output");
    return Outcome::Success();
  }
  state_->messages.ClearCalls();
  if (!SaveProfileTo(file, program.live.record, program.reporter)) {
    const std::string text = LastBoxText(state_->messages, kProfileSaveError);
    return Outcome::Fail(ExitCode::Failed, "backup: " + OneLine(text) + ": cannot write " + file +
                                               "; check that its folder exists and is writable");
  }
  return Outcome::Success();
}

Outcome ControllerSession::LoadProfile(std::span<const std::uint8_t> bytes, const std::string& name) {
  State& state = *state_;
  state.messages.ClearCalls();
  if (!LoadProfileBytes(bytes, state.program->live, state.program->reporter)) {
    const std::string text = LastBoxText(state.messages, kProfileNotValid);
    return Outcome::Fail(ExitCode::Failed, "restore: " + OneLine(text) + " (" + name +
                                               "; nothing was written): choose a profile saved by this tool");
  }
  return Outcome::Success();
}

Outcome ControllerSession::LoadPrevious() {
  State& state = *state_;
  const std::optional<ControllerIdentity> controller = state.Identity();
  const WriteJournal journal(state.options.stateFolder);
  if (!controller || !journal.Enabled())
    return Outcome::Fail(ExitCode::Failed, "restore --previous: no folder to keep settings in ($HOME is not set)");
  const std::string path = journal.LastReadPath(*controller);
  const std::optional<std::vector<std::uint8_t>> bytes = ReadPickedFile(path, PROFILE_FILE_SIZE + 1);
  if (!bytes) {
    return Outcome::Fail(ExitCode::Failed, "restore --previous: no earlier settings of this controller are kept (" +
                                               path + "); nothing was written");
  }
  return LoadProfile(*bytes, path);
}

void ControllerSession::LoadDefaults() {
  // As the window's "reset to defaults": the built-in record, everything marked for writing.
  state_->program->live.record = DefaultRecord();
  state_->program->live.MarkAllDirty();
}

Outcome ControllerSession::Write(const std::string& what, WriteSummary& summary) {
  State& state = *state_;
  Program& program = *state.program;
  if (program.shell.firmwareOutOfDate) {
    return Outcome::Fail(ExitCode::Failed, what + ": the controller's firmware " +
                                               Hex4(static_cast<std::uint16_t>(program.shell.controllerFirmware.load())) +
                                               " is older than " + Hex4(CarriedFirmwareVersion()) +
                                               ": run 'torqctl firmware update' first; nothing was written");
  }
  const auto started = std::chrono::steady_clock::now();
  summary.fullUpdate = program.live.configDirty;
  // What the controller holds now, and what this write puts there, go to the window's
  // folder first: the window then offers a write that was cut off back, and
  // 'restore --previous' finds the record this write replaces.
  program.journal.SetFolder(state.options.stateFolder);
  if (const std::optional<ControllerIdentity> controller = state.Identity();
      controller && program.journal.Enabled()) {
    if (state.readRecordValid && !program.journal.KeepLastRead(*controller, state.readRecord))
      std::fprintf(stderr, "torqctl: warning: the controller's settings could not be kept in %s\n",
                   program.journal.LastReadPath(*controller).c_str());
  }
  KeepWriteJournal(program, summary.fullUpdate ? WriteKind::Full : WriteKind::RecordOnly);
  Outcome written = Outcome::Success();
  if (summary.fullUpdate) {
    if (const std::optional<std::string> failed = state.RunFullUpdate(nullptr)) {
      written = state.interrupted ? state.Interrupted(what)
                                  : Outcome::Fail(ExitCode::Failed, what + ": " + *failed +
                                                                         ": unplug the controller, plug it in again "
                                                                         "and run the command again");
    }
  } else if (!program.updater.WriteRecordOnly(program.connection.Device())) {
    written = state.interrupted ? state.Interrupted(what)
                                : Outcome::Fail(ExitCode::Failed, what +
                                                                      ": writing the record to the controller failed: "
                                                                      "unplug it, plug it in again and retry");
  }
  if (written.Ok()) written = state.VerifyRecord(what);
  EndWriteJournal(program, written.Ok());
  program.journal.SetFolder({});
  if (written.Ok()) {
    program.live.unsavedChanges = false;
    state.readRecord = program.live.record;
    state.readRecordValid = true;
  }
  summary.durationMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  return written;
}

Outcome ControllerSession::UpdateFirmware(const ProgressListener& progress) {
  State& state = *state_;
  Program& program = *state.program;
  ShellState& shell = program.shell;
  const std::uint16_t carried = CarriedFirmwareVersion();
  // As in the window, only a controller behind the carried version is updated.
  if (CompareFirmware(static_cast<std::uint16_t>(shell.controllerFirmware.load()), carried) !=
      FirmwareState::UpdateAvailable)
    return Outcome::Success();

  shell.firmwareBusy = true;
  shell.progressPercent = 0;
  shell.progressStep = nullptr;
  shell.progressHeading = nullptr;
  if (shell.alreadyUpgraded) {
    // The installed application must go first: its header is cleared and the controller
    // reset, and it comes back in its boot program.
    shell.progressHeading = kResettingHeading;
    if (progress) progress(SampleProgress(shell));
    if (!ClearFirmwareId(program.connection.Device(), shell)) {
      if (state.interrupted) return state.Interrupted("firmware update");
      return Outcome::Fail(ExitCode::Failed, std::string("firmware update: ") + shell.progressStep.load() +
                                                 ": unplug the controller, plug it in again and retry");
    }
    const std::optional<std::string> back = state.WaitForReturn();
    if (!back) {
      if (state.interrupted) return state.Interrupted("firmware update");
      return Outcome::Fail(ExitCode::Failed,
                           "firmware update: the controller did not come back after its reset: "
                           "unplug it, plug it in again and run 'torqctl firmware update' again");
    }
    if (Outcome connected = state.ConnectTo(*back); !connected.Ok()) return connected;
  }

  (void)state.progressTap->Take();
  program.firmware.Start(program.connection.Device());
  FollowWorker([&program] { return program.firmware.Running(); }, *state.progressTap, progress);
  program.firmware.Join();
  if (shell.firmwareBusy) {
    shell.firmwareBusy = false;
    const char* step = shell.progressStep.load();
    if (state.interrupted) {
      if (!state.interruptRecord->flashChanged) return state.Interrupted("firmware update");
      return Outcome::Fail(ExitCode::Failed, std::string("firmware update interrupted by Ctrl-C after the report in "
                                                         "flight (") +
                                                 (step != nullptr ? step : "") +
                                                 "): the new firmware is not in place, so the controller starts "
                                                 "its boot program; run 'torqctl firmware update --yes' to finish");
    }
    return Outcome::Fail(ExitCode::Failed, std::string("firmware update: ") + (step != nullptr ? step : "failed") +
                                               ": the controller keeps its boot program; run 'torqctl firmware "
                                               "update --yes' again");
  }

  const std::optional<std::string> back = state.WaitForReturn();
  if (!back) {
    return Outcome::Fail(ExitCode::Failed,
                         "firmware update: the controller did not come back after the update: "
                         "unplug it and plug it in again");
  }
  if (Outcome connected = state.ConnectTo(*back); !connected.Ok()) {
    if (!state.interrupted) return connected;
    return Outcome::Fail(ExitCode::Failed,
                         "firmware update interrupted by Ctrl-C after the new firmware was "
                         "installed, before the default settings were written: run "
                         "'torqctl reset --yes'");
  }
  if (Outcome written = state.WriteDefaultsAfterUpdate(progress); !written.Ok()) return written;
  if (shell.controllerFirmware != carried) {
    return Outcome::Fail(ExitCode::Failed, "firmware update: the controller reports " +
                                               Hex4(static_cast<std::uint16_t>(shell.controllerFirmware.load())) +
                                               " instead of " + Hex4(carried) + " after the update: run it again");
  }
  return Outcome::Success();
}

bool ControllerSession::InterruptStoppedWrite() const { return state_->interruptRecord->stoppedWrite; }

Outcome ControllerSession::Finish() {
  if (Program* program = state_->program.get()) {
    program->connection.ControllerRemoved();
    program->updater.Join();
    program->firmware.Join();
  }
  if (state_->virtualLoaded) return state_->store.Save();
  return Outcome::Success();
}

}  // namespace torq::torqctl
