// Filling the active combo list from the database: the editor's confirm appends the checked
// sequences, and a connection matches the ids it read back from the controller's block with
// the sequences they name, so that a later write can rebuild the block with real bodies and
// draw the images from real texts.
#pragma once

#include <cstdint>

#include "combos/combo_block.h"
#include "combos/combo_database.h"

namespace torq {

// The sequence with this id (low 16 bits compared, as the block stores them), or nullptr.
[[nodiscard]] const ComboSequence* FindComboSequence(const ComboDatabase& database, std::uint32_t id);

// Appends the sequence with everything a write needs: id, body length, body, name and the
// title of its game. False (nothing changed) when the list already holds 18 entries.
bool AppendActiveCombo(ActiveCombos& active, const ComboSequence& sequence);

enum class ComboResolveResult {
  Resolved,    // every id named a sequence: the list is complete, in the controller's order
  UnknownIds,  // at least one id is not in the database: the list keeps the ids only
};

// Matches the ids of the active list (as read back) with the database. When every id is
// known the list gets their bodies and texts. When one is not, the whole list is left as
// ids only: the update then leaves the controller's block and images as they are, so the
// unknown sequence's body is not lost and no image is drawn without its text.
ComboResolveResult ResolveActiveCombos(ComboState& combos, const ComboDatabase& database);

}  // namespace torq
