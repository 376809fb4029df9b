// The data carried inside the program, compiled from the sources in assets/ at build time.
// assets/README.md lists every name and the layout of its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace torq::assets {

// The bytes of one embedded file, or an empty span when no file has that name.
[[nodiscard]] std::span<const std::uint8_t> Find(std::string_view name);

// Every embedded name, sorted.
[[nodiscard]] std::vector<std::string_view> EmbeddedNames();

}  // namespace torq::assets
