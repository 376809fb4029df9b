/*
 * Turns stored combo ids back into full list entries: each id is looked up, the sequences found
 * gather in a separate list, and that list replaces the active one only once the last id has
 * matched.
 */
#include "combos/combo_selection.h"

#include <algorithm>

namespace torq {

const ComboSequence* FindComboSequence(const ComboDatabase& database, std::uint32_t id) {
  // Both sides are masked, so 0x10005 finds a sequence whose id ends in 0x0005; with duplicates
  // the first in database order wins.
  const std::uint32_t wanted = id & 0xFFFF;
  for (const ComboGame& game : database.Games()) {
    for (const ComboSequence& sequence : ComboDatabase::SequencesOf(game)) {
      if ((sequence.id & 0xFFFF) == wanted) return &sequence;
    }
  }
  return nullptr;
}

bool AppendActiveCombo(ActiveCombos& active, const ComboSequence& sequence) {
  if (active.count < 0 || active.count >= MAX_ACTIVE_COMBOS) return false;
  const auto i = static_cast<std::size_t>(active.count++);
  active.ids[i] = sequence.id;
  active.lengths[i] = sequence.length;
  active.bodies[i] = sequence.body;
  active.names[i] = sequence.name;
  active.gameTitles[i] = sequence.game != nullptr ? sequence.game->title : nullptr;
  return true;
}

ComboResolveResult ResolveActiveCombos(ComboState& combos, const ComboDatabase& database) {
  const ActiveCombos& readBack = combos.active;
  // The count was read back, so it is bounded before it drives an index; a negative one yields an
  // empty list and Resolved.
  const int count = std::clamp(readBack.count, 0, MAX_ACTIVE_COMBOS);
  ActiveCombos resolved;
  for (int i = 0; i < count; ++i) {
    const ComboSequence* sequence = FindComboSequence(database, readBack.ids[static_cast<std::size_t>(i)]);
    if (sequence == nullptr) return ComboResolveResult::UnknownIds;
    (void)AppendActiveCombo(resolved, *sequence);
  }
  combos.active = resolved;
  return ComboResolveResult::Resolved;
}

}  // namespace torq
