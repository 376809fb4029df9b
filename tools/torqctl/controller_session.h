// torqctl's one door into the tool's core: the bus it finds controllers on, and the
// controller service the window uses too (connect, backup, restore, reset, firmware
// update), whose typed failures become torqctl's error lines. Nothing outside this file and
// virtual_controller_store.cpp calls into the core.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "controller/controller_service.h"
#include "controller/controller_workspace.h"
#include "formats/flash_map.h"
#include "setup/custom_image_rules.h"
#include "setup/slot_settings.h"
#include "tools/torqctl/exit_code.h"

namespace torq::torqctl {

struct SessionOptions {
  std::string devicePath;  // empty: the first controller found
  std::string virtualDir;  // set: the virtual controller kept in this folder instead of the bus
  // Where the controller's last record and the write journal are kept before a write (the
  // window's folder); empty: nothing is kept.
  std::string stateFolder;
  // Set (-vv): every report to and from the controller, as a line.
  std::function<void(const std::string&)> linkTrace;
};

// What a write did: the window's choice of record-only or full update, and how long it took.
struct WriteSummary {
  bool fullUpdate = false;
  std::int64_t durationMs = 0;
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

// What the service read, and the path of the controller it was read from.
struct ControllerSnapshot : torq::ControllerSnapshot {
  std::string path;
};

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

  // The live set-up that get reads and set changes; the controller sees it after Write.
  [[nodiscard]] SetupTarget Setup();
  // The custom picture the next full update writes.
  [[nodiscard]] CustomImageBuffer& CustomImage();
  // The picture in CustomImage() is the player's: the next write uploads it. Without it the
  // controller keeps the picture it shows.
  void HoldCustomImage();
  // The record as it was read at connect, before any change.
  [[nodiscard]] const ConfigurationRecord& RecordAsRead() const;

  // file "-": standard output.
  [[nodiscard]] Outcome Backup(const std::string& file);
  // Loads a profile's bytes (named name in messages) into the live set-up, as the window's
  // profile load does; nothing is written yet.
  [[nodiscard]] Outcome LoadProfile(std::span<const std::uint8_t> bytes, const std::string& name);
  // The controller's record as kept before the last write (by this tool or the window).
  [[nodiscard]] Outcome LoadPrevious();
  void LoadDefaults();
  // Writes the live set-up as the window's write button would (the full update when
  // anything beyond the record is marked, else the record alone), keeping the controller's
  // last record and the write journal first, then reads the record back and compares.
  [[nodiscard]] Outcome Write(const std::string& what, WriteSummary& summary);
  [[nodiscard]] Outcome UpdateFirmware(const ProgressListener& progress);

  // Which signal set the interrupted flag (SIGINT or SIGTERM), for the messages; without
  // one they speak of Ctrl-C.
  void SetInterruptSignal(const std::atomic<int>* signal);

  // The service and the state it works on, for commands that build on its operations
  // (Begin must have succeeded).
  [[nodiscard]] ControllerWorkspace& Workspace();

  // True when Ctrl-C stopped a report that would have changed the controller's flash.
  [[nodiscard]] bool InterruptStoppedWrite() const;

  // Ends the connection and keeps a virtual controller's flash for the next run.
  [[nodiscard]] Outcome Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace torq::torqctl
