// The virtual controller of `--virtual DIR`: its whole flash lives in DIR/controller.flash
// between runs, so that successive commands talk to the same controller. The first run
// makes the folder and a controller that runs the firmware this tool carries.
#pragma once

#include <memory>
#include <optional>
#include <string>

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

  // Loads the controller from dir, creating both when dir holds none yet. The controller
  // is plugged into a fresh virtual bus.
  [[nodiscard]] Outcome Load(const std::string& dir);

  // True when Load made a new controller (its record is still to be written).
  [[nodiscard]] bool Fresh() const { return fresh_; }
  [[nodiscard]] const std::shared_ptr<VirtualHidTransport>& Transport() const { return transport_; }

  // Writes the flash back (replacing the file whole).
  [[nodiscard]] Outcome Save() const;

 private:
  std::string flashPath_;
  bool fresh_ = false;
  std::shared_ptr<VirtualHidTransport> transport_;
  std::shared_ptr<VirtualController> controller_;
};

}  // namespace torq::torqctl
