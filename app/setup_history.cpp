/*
 * Keeps the set-up's snapshots in a deque with an index on the current one. Undo and Redo only
 * move the index; Record cuts off what lies after it and appends. SameSetup decides what counts as
 * a change.
 */
#include "app/setup_history.h"

#include <algorithm>
#include <cstring>

namespace torq {

namespace {

// The checksum is the write's, not the player's: a write fills it in and a read leaves it
// at 0, and neither is a change of the set-up.
bool SameRecord(const ConfigurationRecord& a, const ConfigurationRecord& b) {
  ConfigurationRecord x = a;
  ConfigurationRecord y = b;
  x.SetGenCrc(0);
  y.SetGenCrc(0);
  return std::memcmp(&x, &y, sizeof x) == 0;
}

}  // namespace

// The counters checkedCount and checkedBytes are not compared. Snapshots sharing one picture pass
// on the pointer alone, without comparing its bytes.
bool SameSetup(const SetupSnapshot& a, const SetupSnapshot& b) {
  if (!SameRecord(a.record, b.record)) return false;
  if (a.customImage != b.customImage &&
      (a.customImage == nullptr || b.customImage == nullptr || *a.customImage != *b.customImage)) {
    return false;
  }
  const ActiveCombos& x = a.combos;
  const ActiveCombos& y = b.combos;
  if (x.count != y.count) return false;
  // The clamp keeps the comparison inside ids even when a count is out of range.
  const auto count = static_cast<std::size_t>(std::clamp(x.count, 0, static_cast<std::int32_t>(MAX_ACTIVE_COMBOS)));
  return std::equal(x.ids.begin(), x.ids.begin() + static_cast<std::ptrdiff_t>(count), y.ids.begin());
}

bool SetupHistory::Record(const SetupSnapshot& now) {
  if (!steps_.empty() && SameSetup(steps_[position_], now)) return false;
  // With five steps and position_ 2, steps 3 and 4 go, the new one lands at index 3 and becomes
  // current.
  if (!steps_.empty()) steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(position_) + 1, steps_.end());
  steps_.push_back(now);
  while (steps_.size() > kStepsKept + 1) steps_.pop_front();
  position_ = steps_.size() - 1;
  return true;
}

std::optional<SetupSnapshot> SetupHistory::Undo() {
  if (!CanUndo()) return std::nullopt;
  return steps_[--position_];
}

std::optional<SetupSnapshot> SetupHistory::Redo() {
  if (!CanRedo()) return std::nullopt;
  return steps_[++position_];
}

}  // namespace torq
