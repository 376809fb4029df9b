// torqctl's one door into the tool's core: finding and opening the controller through the
// window's own connect sequence, and running the window's own operations on it (profile
// load and save, the record write, the firmware update and the full update after it).
// Nothing outside this file and virtual_controller_store.cpp calls into the core.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "tools/torqctl/exit_code.h"

namespace torq::torqctl {

struct SessionOptions {
  std::string devicePath;  // empty: the first controller found
  std::string virtualDir;  // set: the virtual controller kept in this folder instead of the bus
};

// What the progress panel of the window would show at one moment.
struct ProgressSample {
  std::string heading;
  std::string step;
  int percent = 0;
};
using ProgressListener = std::function<void(const ProgressSample&)>;

enum class ControllerAccess { Openable, NoPermission, Busy, NotOpenable };

struct ListedController {
  std::string path;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::optional<std::uint16_t> firmware;  // read when the controller could be opened
  ControllerAccess access = ControllerAccess::NotOpenable;
  std::string holder;  // Busy: who holds it
};

struct ControllerSnapshot {
  std::string path;
  std::uint16_t reportedFirmware = 0;
  std::uint16_t carriedFirmware = 0;
  bool firmwareHeader = false;  // the application area starts with this tool's marker
  bool recordValid = false;     // false: the controller's record was refused (defaults shown)
  ConfigurationRecord record{};
  std::vector<std::uint32_t> activeComboIds;
};

enum class FirmwareState { UpToDate, UpdateAvailable, Newer };
[[nodiscard]] FirmwareState CompareFirmware(std::uint16_t reported, std::uint16_t carried);

// What to do when the system refuses to open the controller: install the udev rule.
[[nodiscard]] std::string PermissionHint();

class ControllerSession {
 public:
  // Before anything is opened: whether the profile at file can be read at all (a missing
  // file, a folder, a pipe are refused with the window's read error).
  [[nodiscard]] static Outcome CheckProfileReadable(const std::string& file);

  // interrupted: set by Ctrl-C; from then on no further report goes to the controller.
  ControllerSession(SessionOptions options, const std::atomic<bool>& interrupted);
  ~ControllerSession();
  ControllerSession(const ControllerSession&) = delete;
  ControllerSession& operator=(const ControllerSession&) = delete;

  // Picks the bus (and for a virtual controller takes its lock and loads its flash).
  [[nodiscard]] Outcome Begin();

  // Every controller on the bus and whether it can be opened.
  [[nodiscard]] std::vector<ListedController> List();

  // The window's connect sequence on the chosen controller.
  [[nodiscard]] Outcome Connect();
  [[nodiscard]] ControllerSnapshot Snapshot() const;

  [[nodiscard]] Outcome Backup(const std::string& file);
  [[nodiscard]] Outcome Restore(const std::string& file);
  [[nodiscard]] Outcome ResetToDefaults();
  [[nodiscard]] Outcome UpdateFirmware(const ProgressListener& progress);

  // Which signal set the interrupted flag (SIGINT or SIGTERM), for the messages; without
  // one they speak of Ctrl-C.
  void SetInterruptSignal(const std::atomic<int>* signal);

  // True when Ctrl-C stopped a report that would have changed the controller's flash.
  [[nodiscard]] bool InterruptStoppedWrite() const;

  // Ends the connection and keeps a virtual controller's flash for the next run.
  [[nodiscard]] Outcome Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace torq::torqctl
