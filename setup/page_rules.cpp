/*
 * Converts between the bytes of a configuration record and the values a page's widgets can show,
 * in pairs of read and store functions. The reads limit or normalise what the record holds, so a
 * byte beyond a slider's range appears as its maximum; the stores clamp slider numbers again,
 * because a value may come from a caller other than a slider. Nothing here keeps state or reports
 * failure. A store writes its whole page, so storing straight after reading can still change bytes
 * that were out of range or unequal.
 */
#include "setup/page_rules.h"

#include <algorithm>

namespace torq {
namespace {

// Stick indices of the stickScale bytes.
constexpr int kLeftX = 0, kLeftY = 1, kLeftTrigger = 2, kRightX = 3, kRightY = 4, kRightTrigger = 5;
// Maps a Sniper row to its byte: row 2 is right X, byte 3. Bytes 2 and 5, the triggers, have no
// row, so a Sniper store leaves them untouched.
constexpr std::array<int, 4> kSniperBytes = {kLeftX, kLeftY, kRightX, kRightY};
constexpr std::uint8_t kTriggerCodes[] = {15, 16};
constexpr std::uint16_t kTriggerGain = 0x00FF;

std::uint8_t Byte(int value, int max) { return static_cast<std::uint8_t>(std::clamp(value, 0, max)); }

}  // namespace

FirePageValues ReadFirePage(const FireRecord& fire) {
  // The slider stops at its last step, and only buttons with a check box are shown.
  return {std::min<int>(fire.rateIndex, FIRE_RATE_STEPS - 1),
          static_cast<std::uint16_t>(fire.ButtonMask() & FIRE_BUTTONS_OWNED)};
}

void StoreFirePage(const ConfigurationRecord& record, FireRecord& fire, const FirePageValues& values) {
  // The clamp comes before the table lookups because the rate is their row index; a rate of 9 uses
  // row 7.
  const int rate = std::clamp(values.rateIndex, 0, FIRE_RATE_STEPS - 1);
  fire.SetButtonMask(static_cast<std::uint16_t>(values.mask & FIRE_BUTTONS_OWNED));
  fire.rateIndex = static_cast<std::uint8_t>(rate);
  fire.timing1 = record.fireRates[rate][0];
  fire.timing2 = record.fireRates[rate][1];
  fire.zero = 0;
}

SniperPageValues ReadSniperPage(const std::uint8_t (&scale)[6]) {
  SniperPageValues values{};
  for (std::size_t row = 0; row < kSniperBytes.size(); ++row)
    values[row] = std::min<int>(scale[kSniperBytes[row]], STICK_SCALE_MAX);
  return values;
}

void StoreSniperPage(std::uint8_t (&scale)[6], const SniperPageValues& values) {
  for (std::size_t row = 0; row < kSniperBytes.size(); ++row)
    scale[kSniperBytes[row]] = Byte(values[row], STICK_SCALE_MAX);
}

AnalogPageValues ReadAnalogPage(const std::uint8_t (&scale)[6]) {
  // The sum is taken in int, so two bytes can't overflow it: axes of 90 and 111 give 201 >> 1 =
  // 100. Storing that row writes 100 to both axes.
  return {std::min((scale[kLeftX] + scale[kLeftY]) >> 1, STICK_SCALE_MAX),
          std::min<int>(scale[kLeftTrigger], STICK_SCALE_MAX),
          std::min((scale[kRightX] + scale[kRightY]) >> 1, STICK_SCALE_MAX),
          std::min<int>(scale[kRightTrigger], STICK_SCALE_MAX)};
}

void StoreAnalogPage(std::uint8_t (&scale)[6], const AnalogPageValues& values) {
  scale[kLeftX] = scale[kLeftY] = Byte(values[0], STICK_SCALE_MAX);
  scale[kLeftTrigger] = Byte(values[1], STICK_SCALE_MAX);
  scale[kRightX] = scale[kRightY] = Byte(values[2], STICK_SCALE_MAX);
  scale[kRightTrigger] = Byte(values[3], STICK_SCALE_MAX);
}

RecoilPageValues ReadRecoilPage(const std::uint8_t (&strength)[2]) {
  return {std::min<int>(strength[0], RUMBLE_MAX), std::min<int>(strength[1], RUMBLE_MAX)};
}

void StoreRecoilPage(std::uint8_t (&strength)[2], const RecoilPageValues& values) {
  for (std::size_t motor = 0; motor < values.size(); ++motor) strength[motor] = Byte(values[motor], RUMBLE_MAX);
}

bool IsRemapOutputCode(std::uint8_t code) {
  // An output code is an input index plus one. Code 15 looks for input 14 and finds it; code 0
  // looks for -1 and never matches.
  return std::find(REMAP_PAGE_INPUTS.begin(), REMAP_PAGE_INPUTS.end(), code - 1) != REMAP_PAGE_INPUTS.end();
}

std::uint16_t RemapGainFor(std::uint8_t code) {
  if (code == 0) return 0;
  return std::find(std::begin(kTriggerCodes), std::end(kTriggerCodes), code) != std::end(kTriggerCodes) ? kTriggerGain
                                                                                                        : 1;
}

RemapPageValues ReadRemapPage(const ButtonMapBlock& map) {
  RemapPageValues values{};
  for (const int input : REMAP_PAGE_INPUTS) {
    const std::uint8_t code = map.target[input];
    values[static_cast<std::size_t>(input)] = IsRemapOutputCode(code) ? code : 0;
  }
  return values;
}

void StoreRemapPage(ButtonMapBlock& map, const RemapPageValues& values) {
  for (const int input : REMAP_PAGE_INPUTS) {
    const std::uint8_t code = values[static_cast<std::size_t>(input)];
    // Target and gain are written together, so that a cleared input also gets gain 0.
    map.target[input] = code;
    map.SetGain(input, RemapGainFor(code));
  }
}

ReversePageValues ReadReversePage(std::uint8_t slotMode) {
  return {(slotMode & SLOT_MODE_REVERSE_LEFT_Y) != 0, (slotMode & SLOT_MODE_REVERSE_RIGHT_Y) != 0};
}

void StoreReversePage(std::uint8_t& slotMode, const ReversePageValues& values) {
  constexpr std::array<std::uint8_t, 2> bits = {SLOT_MODE_REVERSE_LEFT_Y, SLOT_MODE_REVERSE_RIGHT_Y};
  // Sets or clears one bit at a time, so the other bits of the mode byte keep their values.
  for (std::size_t stick = 0; stick < bits.size(); ++stick)
    slotMode = static_cast<std::uint8_t>(values[stick] ? (slotMode | bits[stick]) : (slotMode & ~bits[stick]));
}

LeftHandedPageValues ReadLeftHandedPage(const std::uint8_t (&swaps)[3]) {
  return {swaps[0] != 0, swaps[1] != 0, swaps[2] != 0};
}

void StoreLeftHandedPage(std::uint8_t (&swaps)[3], const LeftHandedPageValues& values) {
  for (std::size_t swap = 0; swap < values.size(); ++swap) swaps[swap] = values[swap] ? 1 : 0;
}

}  // namespace torq
