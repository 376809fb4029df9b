// Whether the window rests: the waiting screen or the main screen, with no editor page, no
// slot menu, no write and no firmware update under way or about to start. A question that
// can end the program, or change what the screen holds (the newer-version question, the
// restore of a cut-off write), waits for such a frame, so that it never lands in the middle
// of something that must run to its end.
#pragma once

namespace torq {

class ContextMenu;
class FirmwareUpdater;
struct ShellState;

class WindowRest {
 public:
  // shell: the state and the write's and update's flags; slotMenu: whether it is open;
  // firmware: whether its worker runs.
  WindowRest(const ShellState& shell, const ContextMenu& slotMenu, const FirmwareUpdater& firmware)
      : shell_(shell), slotMenu_(slotMenu), firmware_(firmware) {}

  [[nodiscard]] bool AtRest() const;

 private:
  const ShellState& shell_;
  const ContextMenu& slotMenu_;
  const FirmwareUpdater& firmware_;
};

}  // namespace torq
