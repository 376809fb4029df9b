// Undo and redo of the player's set-up: the configuration record, the chosen combo
// sequences and the custom picture, kept as whole snapshots. Whole snapshots make every
// kind of change undoable the same way, whichever screen, menu or page made it; steps share
// the picture while it stays the same, so a step costs about 2 KB, and 40 KB more only
// when it changed the picture.
//
// The history also remembers what the controller holds (as read, or as last written), so
// that undoing back to it can tell the set-up is unchanged again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "controller/update_worker.h"

namespace torq {

struct SetupSnapshot {
  ConfigurationRecord record{};
  // The chosen sequences and the combo page's counters of them; the combo block is the
  // controller's copy, which the next write rebuilds from them.
  ActiveCombos combos{};
  std::int32_t checkedCount = 0;
  std::int32_t checkedBytes = 0;
  std::shared_ptr<const CustomImageBuffer> customImage;
};

// The same set-up: the record's bytes, the chosen sequences in order, the picture.
[[nodiscard]] bool SameSetup(const SetupSnapshot& a, const SetupSnapshot& b);

class SetupHistory {
 public:
  // Steps kept back from the newest; older ones are forgotten.
  static constexpr std::size_t kStepsKept = 128;

  // Notes the set-up as it is now: a set-up that differs from the current step becomes a
  // new step (dropping the steps that were undone). False when it is the same.
  bool Record(const SetupSnapshot& now);

  // The step before (Undo) or after (Redo) the current one, which becomes current; none
  // at either end.
  [[nodiscard]] std::optional<SetupSnapshot> Undo();
  [[nodiscard]] std::optional<SetupSnapshot> Redo();

  // The current step; nullptr before the first.
  [[nodiscard]] const SetupSnapshot* Current() const { return steps_.empty() ? nullptr : &steps_[position_]; }

  [[nodiscard]] bool CanUndo() const { return position_ > 0; }
  [[nodiscard]] bool CanRedo() const { return position_ + 1 < steps_.size(); }

  // What the controller holds now (after a read or a write).
  void SetControllerSetup(const SetupSnapshot& held) { controller_ = held; }
  [[nodiscard]] bool ControllerHolds(const SetupSnapshot& setup) const {
    return controller_.has_value() && SameSetup(*controller_, setup);
  }

 private:
  std::deque<SetupSnapshot> steps_;
  std::size_t position_ = 0;  // the current step; meaningless while steps_ is empty
  std::optional<SetupSnapshot> controller_;
};

}  // namespace torq
