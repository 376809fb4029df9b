// The built-in combo database as torqctl shows it: games, each with its sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torq::torqctl {

struct CatalogueSequence {
  std::uint32_t id = 0;
  std::string name;
};

struct CatalogueGame {
  std::string title;
  std::vector<CatalogueSequence> sequences;
};

// Every game of the database the program carries, in database order.
[[nodiscard]] std::vector<CatalogueGame> BuiltInComboGames();

// The name of the sequence with this id and its game's title, when the database has it.
struct ComboName {
  std::string game;
  std::string sequence;
};
[[nodiscard]] std::optional<ComboName> FindComboName(const std::vector<CatalogueGame>& games, std::uint32_t id);

}  // namespace torq::torqctl
