// Whether a controller is present, and bringing a newly present one into use.
//
// At start-up the program registers for HID arrival and removal notifications and calls
// WriteRadioState without a path to pick up a controller that is already plugged in; the
// frame then passes each arrival (with its upper-cased device path) and each removal here.
// The window connects on its controller worker (app/controller_jobs.h), which hands the
// events below to the frame thread; torqctl connects on its main thread.
//
// The connection reads the record and decides what a controller needs, but the screens
// above it react: it reports an arrival, a removal and a controller that must be updated
// through the events the program installs.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "config/configuration_record.h"
#include "device/controller_lock.h"
#include "device/link_context.h"
#include "platform/hid/device_open_failure.h"
#include "platform/result/result.h"

namespace torq {

class DeviceChangeSink;
class Reporter;
struct ComboState;
struct HidDevice;
struct LiveConfiguration;
struct ProgramStatus;

// A controller on the bus that could not be opened: the node's path (as the system names
// it) and why. Only the causes the player can do something about are reported: no
// permission and another program holding the node.
struct OpenRefusal {
  std::string path;
  DeviceOpenDiagnosis diagnosis;
};

// What the connection tells the program. Every event may be left empty.
struct ConnectionEvents {
  // A controller is open and its record loaded: the main screen fades in.
  std::function<void()> arrived;
  // The controller left (or could not be brought into use): the main screen fades out.
  std::function<void()> removed;
  // A controller came back in its boot program while autoUpdate was set: the firmware
  // update starts on it.
  std::function<void(std::shared_ptr<HidDevice> device)> firmwareUpdateNeeded;
  // The live record was replaced by the one read from the controller (Usable), or by the
  // defaults when the controller's was not valid (Replaced). Runs before `arrived`.
  std::function<void(LoadResult result)> recordLoaded;
  // A connect found the controller but could not open it; once per connect attempt, so
  // once per arrival.
  std::function<void(const OpenRefusal& refusal)> openRefused;
};

// The program state a connection reads and writes; it all outlives the connection.
struct ConnectionTarget {
  LiveConfiguration& live;
  ComboState& combos;
  ProgramStatus& status;
  const Reporter& reporter;
};

// The pause between reading the firmware version and reading the record. The product
// sleeps on the controller link's clock; tests may install another.
using ConnectionPause = std::function<void(int ms)>;
inline constexpr int kVersionReadPauseMs = 250;

// Texts of the connect sequence.
inline constexpr const char* kRadioStateFailBox = "WriteRadioState : FAIL";
inline constexpr int kRequiredFirmwareDecimal = 563;

class ControllerConnection {
 public:
  // Every controller opened gets a copy of link (log, progress, transport).
  ControllerConnection(ConnectionTarget target, LinkContext link) : target_(target), link_(std::move(link)) {}

  void SetEvents(ConnectionEvents events) { events_ = std::move(events); }
  void SetPause(ConnectionPause pause) { pause_ = std::move(pause); }

  // Registers for HID arrival and removal notifications: the transport starts posting them
  // to sink (the real backend's udev monitor), for as long as the returned watch lives
  // (destroy it before the sink); the program takes them from there between frames. Logs "Notification failure" and
  // returns nullptr when there is no transport or the transport cannot watch.
  [[nodiscard]] std::unique_ptr<DeviceChangeWatch> RegisterControllerNotifications(DeviceChangeSink& sink);

  // The connect sequence: opens the controller at path (nullptr: the first one found),
  // reads its firmware version and its configuration, checks for the firmware marker and
  // an out-of-date version, and reports the arrival. The hot-plug hook calls it and the
  // screens follow through the events.
  void WriteRadioState(const char* path);
  // The same, for callers that wait for it: the error says why the controller was not
  // brought into use (RefusedBy and Device tell a held or unopened one from the rest).
  [[nodiscard]] Result<void> Connect(const char* path);

  // The removal sequence: closes the controller, clears the connection flags and reports
  // the removal.
  void ControllerRemoved();

  // The last words to the controller when the program ends: input reports off, its queue
  // emptied, and a reset so that it starts afresh with what was written. Then lets go of it.
  // Does nothing when no controller is open.
  void CloseAtExit();

  // Set when the last connect found the controller held by another program (its lock, see
  // device/controller_lock.h) and left it alone; empty otherwise.
  [[nodiscard]] const std::optional<LockHolder>& RefusedBy() const { return refusedBy_; }

  // The controller of the current connection (nullptr when none). Workers take a copy at
  // their start and use it for the whole run. Safe from any thread.
  [[nodiscard]] std::shared_ptr<HidDevice> Device() const;

  [[nodiscard]] const LinkContext& link() const { return link_; }

  // Controllers are found on transport from now on (the scenario runner moves a script's
  // controller to another link this way). The controller already open stays as it is.
  void SetTransport(std::shared_ptr<HidTransport> transport) { link_.transport = std::move(transport); }

 private:
  void SetDevice(std::shared_ptr<HidDevice> device);
  // After a failed open: when path (nullptr: the first controller on the bus) names a
  // controller that is present, asks the transport why and reports a refusal the player
  // can act on.
  void ReportOpenFailure(const char* path);
  void Pause(int ms) const;
  // False when another program holds the controller at path; a lock that cannot be taken
  // (the node cannot be opened for it) does not stop the connection.
  [[nodiscard]] bool LockController(const std::string& path);
  [[nodiscard]] std::string ListedPath(const std::string& path) const;

  ConnectionTarget target_;
  LinkContext link_;
  ConnectionEvents events_;
  ConnectionPause pause_;
  mutable std::mutex deviceMutex_;
  std::shared_ptr<HidDevice> device_;
  // Held from a successful open until the device is dropped.
  ControllerLock lock_;
  std::optional<LockHolder> refusedBy_;
};

}  // namespace torq
