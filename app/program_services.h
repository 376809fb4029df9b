// What start-up, shutdown and the frame's device changes call in the other parts of the
// program, gathered in one replaceable table so that tests can watch the order and the
// scenario runner can run the real program around them. The program's own table is
// DefaultProgramServices(parts); a test replaces entries of program.services.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/hid/hid_transport.h"

namespace torq {

class ComboDatabase;
class ControllerConnection;
class ControllerJobs;
class CustomImageEditor;
class DeviceChangeQueue;
struct LiveConfiguration;
class Reporter;
class SettingsFetch;
struct SettingsDocumentState;
struct ShellState;

struct ProgramServices {
  // The settings document: the fetch starts at start-up and runs beside the window; each
  // frame asks whether it has ended, which is true once, when it ended with an accepted
  // document (then stored in program.settings); only then is the document applied.
  std::function<void()> startSettingsFetch;
  std::function<bool()> receiveSettingsDocument;
  std::function<void()> applySettingsDocument;
  std::function<void()> loadComboDatabase;
  std::function<void()> freeComboDatabase;
  // The advance of "..." in the combo pictures' glyph metrics.
  std::function<int()> computeEllipsisWidth;
  // Arrival and removal notifications for the main window.
  // The notifications stop when the returned watch is destroyed; nullptr when they failed.
  std::function<std::unique_ptr<DeviceChangeWatch>(WindowHandle)> registerControllerNotifications;
  // The connect routine: a device path, or nullptr to search for a controller. The
  // program's own starts it on the controller worker, and the frame waits for its end.
  std::function<void(const char*)> connectController;
  // The removal routine.
  std::function<void()> controllerRemoved;
  // Shutdown: quiet the open controller, reset it and close it.
  std::function<void()> closeController;
  // Shutdown: drop the custom picture the player loaded.
  std::function<void()> discardImage;
};

// The parts of the program the real services work on; all of them outlive the table.
struct ProgramServiceParts {
  SettingsFetch& settingsFetch;
  SettingsDocumentState& settings;
  ShellState& shell;
  ComboDatabase& comboDatabase;
  const Reporter& reporter;
  // The picture's editor (none without an engine) and the flag that says a picture of the
  // player's is held.
  const std::unique_ptr<CustomImageEditor>& customImageEditor;
  std::atomic<bool>& customImageHeld;
  LiveConfiguration& live;
  ControllerConnection& connection;
  DeviceChangeQueue& deviceChanges;
  ControllerJobs& controllerJobs;
};

// The real parts of the program, working on parts.
[[nodiscard]] ProgramServices DefaultProgramServices(const ProgramServiceParts& parts);

}  // namespace torq
