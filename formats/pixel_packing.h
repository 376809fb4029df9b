// The two pixel steps behind every picture the controller shows: blending an RGBA picture
// over an RGB buffer, and packing RGB into the controller's 16-bit screen format.
//
// The controller's screen takes RGB565 pixels, high byte first: red in bits 15-11, green in
// bits 10-5, blue in bits 4-0. The slot icons, the combo images and the custom picture are
// all built with these two helpers, so the same input always gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace torq {

constexpr std::size_t RGBA_BYTES_PER_PIXEL = 4;
constexpr std::size_t RGB_BYTES_PER_PIXEL = 3;
constexpr std::size_t RGB565_BYTES_PER_PIXEL = 2;

// Blends `count` source pixels (red, green, blue, alpha) over `count` destination pixels
// (red, green, blue) in place. Each channel becomes
//   destination * (255 - alpha) / 255  +  source * alpha / 255
// with the two quotients truncated separately before they are added, as the controller's
// own artwork was made; a single division of the summed products would round differently.
void BlendRgba(const std::uint8_t* source, std::uint8_t* destination, std::size_t count);

// Packs `count` RGB pixels into `count` 16-bit pixels, high byte first:
//   (red & 0xF8) * 256 + (green & 0xFC) * 8 + blue / 8.
void PackRgb565(const std::uint8_t* source, std::uint8_t* destination, std::size_t count);

}  // namespace torq
