// Fixed facts about this build of the program and its window.
#pragma once

namespace torq {

inline constexpr const char* kProgramVersion = "1.2";
inline constexpr const char* kBuildDate = "Jun 21 2012";
inline constexpr int kEngineVersion = 0x180;

inline constexpr int kWindowWidth = 1024;
inline constexpr int kWindowHeight = 600;
inline constexpr int kWindowBitsPerPixel = 32;
inline constexpr int kFramesPerSecond = 60;
// A press in this many pixels from the top of the window, away from any button, drags it.
inline constexpr int kDragBandHeight = 25;

// The firmware image the program carries (and the oldest a controller may run): 2.33.
inline constexpr int kInternalFirmwareMajor = 2;
inline constexpr int kInternalFirmwareMinor = 0x33;

inline constexpr const char* kLogFileName = "TorqCustomizer.log";
// The installed program's name: messages on the terminal start with it.
inline constexpr const char* kExecutableName = "torq-customizer";

}  // namespace torq
