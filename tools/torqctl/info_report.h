// What `torqctl info`, `firmware status` and `combos` print: the controller's settings in
// words, as text for people and as JSON for scripts.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/torqctl/combo_catalogue.h"
#include "tools/torqctl/controller_session.h"

namespace torq::torqctl {

[[nodiscard]] nlohmann::ordered_json InfoJson(const ControllerSnapshot& snapshot,
                                              const std::vector<CatalogueGame>& games);
[[nodiscard]] std::string InfoText(const ControllerSnapshot& snapshot, const std::vector<CatalogueGame>& games);

[[nodiscard]] nlohmann::ordered_json FirmwareJson(const ControllerSnapshot& snapshot);
[[nodiscard]] std::string FirmwareText(const ControllerSnapshot& snapshot);

[[nodiscard]] nlohmann::ordered_json CombosJson(const std::vector<CatalogueGame>& games);
[[nodiscard]] std::string CombosText(const std::vector<CatalogueGame>& games);

[[nodiscard]] nlohmann::ordered_json ListJson(const std::vector<ListedController>& controllers);
[[nodiscard]] std::string ListText(const std::vector<ListedController>& controllers);

// 0x0233
[[nodiscard]] std::string VersionText(std::uint16_t version);

}  // namespace torq::torqctl
