/*
 * Hands out a new SdlEngine, or null when the caller's version differs from HGE_VERSION.
 */
#include "platform/engine/engine_factory.h"

#include "platform/engine/sdl/sdl_engine.h"

namespace torq {

std::unique_ptr<Engine> hgeCreate(int version) {
  if (version != HGE_VERSION) {
    return nullptr;
  }
  return std::make_unique<SdlEngine>();
}

}  // namespace torq
