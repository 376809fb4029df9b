/*
 * Answers every lookup with an empty span, whatever the name.
 */
#include "assets/embedded_assets.h"

namespace torq::assets {
std::span<const std::uint8_t> Find(std::string_view) { return {}; }
}  // namespace torq::assets
