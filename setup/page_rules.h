// What confirming a feature page stores in the record. The editor pages and torqctl both
// store through these, so a setting changed from a script leaves the bytes the window would.
//
// A page shows the record's bytes as its widgets can show them (a slider has a range, a
// check box is on or off) and on confirm writes every byte it owns from those widgets. The
// values below are the widgets' values: read one from the record, change what the user
// changed, and store it.
#pragma once

#include <array>
#include <cstdint>

#include "config/configuration_record.h"

namespace torq {

constexpr int FIRE_RATE_STEPS = 8;
constexpr int STICK_SCALE_MAX = 200;
constexpr int RUMBLE_MAX = 100;

// The fire buttons a page has a check box for; the other mask bits are dropped on confirm.
constexpr std::uint16_t FIRE_BUTTONS_OWNED = 0xF3F3;

struct FirePageValues {
  int rateIndex = 0;  // 0..7
  std::uint16_t mask = 0;
};
[[nodiscard]] FirePageValues ReadFirePage(const FireRecord& fire);
// The timings always come from the rate table, so that they agree with the rate whatever the
// record held before.
void StoreFirePage(const ConfigurationRecord& record, FireRecord& fire, const FirePageValues& values);

// Sniper Mode's four rows: left X, left Y, right X, right Y (the triggers are Analog
// Sensitivity's, which Sniper Mode leaves as they are).
using SniperPageValues = std::array<int, 4>;
[[nodiscard]] SniperPageValues ReadSniperPage(const std::uint8_t (&scale)[6]);
void StoreSniperPage(std::uint8_t (&scale)[6], const SniperPageValues& values);

// Analog Sensitivity's four rows: left stick, left trigger, right stick, right trigger. A
// stick row shows the rounded-down average of its two axes and stores itself in both.
using AnalogPageValues = std::array<int, 4>;
[[nodiscard]] AnalogPageValues ReadAnalogPage(const std::uint8_t (&scale)[6]);
void StoreAnalogPage(std::uint8_t (&scale)[6], const AnalogPageValues& values);

// Low Recoil's two motors, percent.
using RecoilPageValues = std::array<int, 2>;
[[nodiscard]] RecoilPageValues ReadRecoilPage(const std::uint8_t (&strength)[2]);
void StoreRecoilPage(std::uint8_t (&strength)[2], const RecoilPageValues& values);

// Button Remapping: the output code placed on each of the fourteen inputs, by input index
// (0: none). Codes no button picture has read as none.
using RemapPageValues = std::array<std::uint8_t, BUTTON_MAP_TARGETS>;
constexpr std::array<int, 14> REMAP_PAGE_INPUTS = {10, 11, 12, 13, 8, 9, 6, 7, 17, 14, 2, 16, 15, 5};
[[nodiscard]] RemapPageValues ReadRemapPage(const ButtonMapBlock& map);
void StoreRemapPage(ButtonMapBlock& map, const RemapPageValues& values);
// The gain stored with an output code: 0x00FF for the triggers (15, 16), 0 for none, else 1.
[[nodiscard]] std::uint16_t RemapGainFor(std::uint8_t code);
// True when a button picture stands for this output code.
[[nodiscard]] bool IsRemapOutputCode(std::uint8_t code);

// Reverse Y-Axis: left, right (bits 5 and 6 of slotMode).
using ReversePageValues = std::array<bool, 2>;
[[nodiscard]] ReversePageValues ReadReversePage(std::uint8_t slotMode);
void StoreReversePage(std::uint8_t& slotMode, const ReversePageValues& values);

// Left Handed Mode: the three swap bytes (sticks, triggers and bumpers, pad and face).
using LeftHandedPageValues = std::array<bool, 3>;
[[nodiscard]] LeftHandedPageValues ReadLeftHandedPage(const std::uint8_t (&swaps)[3]);
void StoreLeftHandedPage(std::uint8_t (&swaps)[3], const LeftHandedPageValues& values);

}  // namespace torq
