// Creates the engine of the real window, whichever the build has (SDL on Linux, Win32 on
// Windows). The interface version of this engine is 0x180; any other version gets nullptr.
// Tests and the scenario runner construct HeadlessEngine (headless/headless_engine.h)
// directly instead.
#pragma once

#include <memory>

#include "platform/engine/engine.h"

namespace torq {

constexpr int HGE_VERSION = 0x180;

[[nodiscard]] std::unique_ptr<Engine> hgeCreate(int version);

}  // namespace torq
