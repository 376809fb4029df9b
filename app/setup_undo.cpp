/*
 * Moves the set-up between the live program state and the history. CurrentSetup gathers a snapshot
 * from the record, combos and picture; MakeLive puts one back and sets the change flags to match.
 * Tracking may run as often as wanted, because the history ignores an unchanged set-up.
 */
#include "app/setup_undo.h"

#include <memory>

#include "app/program.h"

namespace torq {
namespace {

void MakeLive(Program& program, const SetupSnapshot& step) {
  LiveConfiguration& live = program.live;
  live.record = step.record;
  program.combos.active = step.combos;
  program.combos.checkedCount = step.checkedCount;
  program.combos.checkedBytes = step.checkedBytes;
  if (step.customImage) program.customImage = *step.customImage;
  // Stepping back to what the controller already holds leaves nothing to write, so all the flags
  // are cleared; any other step has to be written.
  if (program.setupHistory.ControllerHolds(step)) {
    live.unsavedChanges = false;
    live.configDirty = false;
    for (auto& dirty : live.slotDirty) dirty = false;
  } else {
    live.MarkAllDirty();
  }
}

}  // namespace

SetupSnapshot CurrentSetup(const Program& program) {
  SetupSnapshot setup;
  setup.record = program.live.record;
  setup.combos = program.combos.active;
  setup.checkedCount = program.combos.checkedCount;
  setup.checkedBytes = program.combos.checkedBytes;
  // The picture is shared with the current step while it is the same.
  const SetupSnapshot* current = program.setupHistory.Current();
  // Compares the picture's contents, then shares the existing copy, so unchanged steps cost no
  // second picture.
  if (current != nullptr && current->customImage && *current->customImage == program.customImage) {
    setup.customImage = current->customImage;
  } else {
    setup.customImage = std::make_shared<const CustomImageBuffer>(program.customImage);
  }
  return setup;
}

void TrackSetupChanges(Program& program) { program.setupHistory.Record(CurrentSetup(program)); }

void NoteControllerHolds(Program& program) {
  const SetupSnapshot held = CurrentSetup(program);
  program.setupHistory.SetControllerSetup(held);
  // Recorded as a step too, so that undoing later changes can arrive back at the controller's
  // set-up.
  program.setupHistory.Record(held);
}

bool UndoSetupChange(Program& program) {
  // A change made since the last look is a step of its own before it can be undone.
  TrackSetupChanges(program);
  // With step B current and an untracked edit C, C has just become a step, so this returns B.
  const std::optional<SetupSnapshot> step = program.setupHistory.Undo();
  if (!step) return false;
  MakeLive(program, *step);
  return true;
}

bool RedoSetupChange(Program& program) {
  const std::optional<SetupSnapshot> step = program.setupHistory.Redo();
  if (!step) return false;
  MakeLive(program, *step);
  return true;
}

}  // namespace torq
