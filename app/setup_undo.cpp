#include "app/setup_undo.h"

#include <memory>

#include "combos/combo_block.h"

namespace torq {

void SetupUndo::MakeLive(const SetupSnapshot& step) {
  live_.record = step.record;
  combos_.active = step.combos;
  combos_.checkedCount = step.checkedCount;
  combos_.checkedBytes = step.checkedBytes;
  if (step.customImage) customImage_ = *step.customImage;
  if (history_.ControllerHolds(step)) {
    live_.unsavedChanges = false;
    live_.configDirty = false;
    for (auto& dirty : live_.slotDirty) dirty = false;
  } else {
    live_.MarkAllDirty();
  }
}

SetupSnapshot SetupUndo::CurrentSetup() const {
  SetupSnapshot setup;
  setup.record = live_.record;
  setup.combos = combos_.active;
  setup.checkedCount = combos_.checkedCount;
  setup.checkedBytes = combos_.checkedBytes;
  // The picture is shared with the current step while it is the same.
  const SetupSnapshot* current = history_.Current();
  if (current != nullptr && current->customImage && *current->customImage == customImage_) {
    setup.customImage = current->customImage;
  } else {
    setup.customImage = std::make_shared<const CustomImageBuffer>(customImage_);
  }
  return setup;
}

void SetupUndo::TrackChanges() { history_.Record(CurrentSetup()); }

void SetupUndo::NoteControllerHolds() {
  const SetupSnapshot held = CurrentSetup();
  history_.SetControllerSetup(held);
  history_.Record(held);
}

bool SetupUndo::Undo() {
  // A change made since the last look is a step of its own before it can be undone.
  TrackChanges();
  const std::optional<SetupSnapshot> step = history_.Undo();
  if (!step) return false;
  MakeLive(*step);
  return true;
}

bool SetupUndo::Redo() {
  const std::optional<SetupSnapshot> step = history_.Redo();
  if (!step) return false;
  MakeLive(*step);
  return true;
}

}  // namespace torq
