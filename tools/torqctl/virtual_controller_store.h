// The virtual controller of `--virtual DIR`: its whole flash lives in DIR/controller.flash,
// so that successive commands talk to the same controller. The first run makes the folder
// and a controller that runs the firmware this tool carries.
//
// The file is the controller's flash as it goes: every chunk written and page erased
// reaches it at once, so a torqctl killed in the middle of a write leaves there exactly what
// the controller was left with. It is opened only when it is a regular file (never through
// a link, never waiting on a pipe), its size is checked before it is read, and it is
// locked for the whole run: the lock on the file itself holds with or without a runtime
// folder, which only keeps the note of who holds it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "device/controller_lock.h"
#include "sim/flash_file.h"
#include "tools/torqctl/exit_code.h"

namespace torq {
class VirtualController;
class VirtualHidTransport;
}  // namespace torq

namespace torq::torqctl {

inline constexpr const char* kVirtualFlashFileName = "controller.flash";

class VirtualControllerStore {
 public:
  // The flash file's path inside dir (dir made absolute, so that it also names the lock).
  [[nodiscard]] static std::string FlashPath(const std::string& dir);

  // Opens and locks the flash file and loads the controller from it, creating both when
  // dir holds none yet. The controller is plugged into a fresh virtual bus. Busy when
  // another program holds the file.
  [[nodiscard]] Outcome Load(const std::string& dir, const std::string& programName);

  // True when Load made a new controller (its record is still to be written).
  [[nodiscard]] bool Fresh() const { return fresh_; }
  [[nodiscard]] const std::shared_ptr<VirtualHidTransport>& Transport() const { return transport_; }

  // Writes the whole flash once more and flushes it to the disk.
  [[nodiscard]] Outcome Save() const;

 private:
  std::string flashPath_;
  FlashFile file_;
  HolderNote note_;
  bool fresh_ = false;
  std::shared_ptr<VirtualHidTransport> transport_;
  std::shared_ptr<VirtualController> controller_;
};

}  // namespace torq::torqctl
