// The data carried inside the program, compiled from the sources in assets/ at build time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace torq::assets {

// The bytes of one embedded file, or an empty span when no file has that name.
[[nodiscard]] std::span<const std::uint8_t> Find(std::string_view name);

}  // namespace torq::assets
