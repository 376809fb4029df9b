// The eighteen icon colours a slot can take, as the ARGB swatches the colour picker shows;
// the record stores the index. torqctl reports them by the same values.
#pragma once

#include <array>
#include <cstdint>

namespace torq {

inline constexpr std::array<std::uint32_t, 18> kIconColourSwatches = {
    0xFF64AF06, 0xFFFF9700, 0xFF9E1CD2, 0xFFCF0D0D, 0xFF848484, 0xFF1CD5F7, 0xFFD4E612, 0xFFDFDFDF, 0xFF0C52B3,
    0xFF51764D, 0xFFAF9682, 0xFF898989, 0xFF6C7CA2, 0xFFD4859C, 0xFF8C0F11, 0xFFA3C046, 0xFF3B7F58, 0xFF0B7DB9,
};

// A value outside 0..17 is the first colour.
[[nodiscard]] constexpr std::uint32_t IconColourSwatch(std::int32_t colour) {
  return colour >= 0 && colour < static_cast<std::int32_t>(kIconColourSwatches.size())
             ? kIconColourSwatches[static_cast<std::size_t>(colour)]
             : kIconColourSwatches[0];
}

}  // namespace torq
