/*
 * Copies the embedded combo database into plain strings and looks sequences up by id in that copy,
 * which stays usable after the database object is gone.
 */
#include "tools/torqctl/combo_catalogue.h"

#include "assets/embedded_assets.h"
#include "combos/combo_database.h"

namespace torq::torqctl {

// The one place torqctl reads the combo database the program carries.
std::vector<CatalogueGame> BuiltInComboGames() {
  ComboDatabase database;
  (void)database.LoadComboDatabase(assets::Find("comboDatabase.bin"));
  std::vector<CatalogueGame> games;
  for (const ComboGame& game : database.Games()) {
    // A null title or name becomes an empty string, because std::string cannot be built from null.
    CatalogueGame entry{game.title != nullptr ? game.title : "", {}};
    for (const ComboSequence& sequence : ComboDatabase::SequencesOf(game))
      entry.sequences.push_back({sequence.id, sequence.name != nullptr ? sequence.name : ""});
    games.push_back(std::move(entry));
  }
  return games;
}

// Goes through the games in order; the first match wins.
std::optional<ComboName> FindComboName(const std::vector<CatalogueGame>& games, std::uint32_t id) {
  for (const CatalogueGame& game : games) {
    for (const CatalogueSequence& sequence : game.sequences) {
      if (sequence.id == id) return ComboName{game.title, sequence.name};
    }
  }
  return std::nullopt;
}

}  // namespace torq::torqctl
