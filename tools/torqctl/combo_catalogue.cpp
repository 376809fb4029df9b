#include "tools/torqctl/combo_catalogue.h"

namespace torq::torqctl {

// The program does not carry a combo database reader yet: the window's combo editor is the
// part that will bring it, and this is the one place to read it from once it is there.
// Until then the database is empty, and active combo ids read back from a controller are
// shown without names.
std::vector<ComboGame> BuiltInComboGames() { return {}; }

std::optional<ComboName> FindComboName(const std::vector<ComboGame>& games, std::uint32_t id) {
  for (const ComboGame& game : games) {
    for (const ComboSequence& sequence : game.sequences) {
      if (sequence.id == id) return ComboName{game.title, sequence.name};
    }
  }
  return std::nullopt;
}

}  // namespace torq::torqctl
