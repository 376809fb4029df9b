/*
 * Checks EngineKeyFromSdl against a table of SDL key codes and the engine codes they must give.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/engine/sdl/sdl_engine.h"

namespace torq {
namespace {

// Letters map to their capitals; Caps Lock and left Shift give 0.
TEST(SdlKeyMap, KeysBecomeTheEngineCodes) {
  const struct {
    SDL_Keycode sdl;
    int engine;
  } cases[] = {
      {SDLK_ESCAPE, HGEK_ESCAPE}, {SDLK_a, 'A'},    {SDLK_z, 'Z'},    {SDLK_0, '0'},     {SDLK_9, '9'},
      {SDLK_RETURN, 0x0D},        {SDLK_F1, 0x70},  {SDLK_F12, 0x7B}, {SDLK_LEFT, 0x25}, {SDLK_DELETE, 0x2E},
      {SDLK_CAPSLOCK, 0},         {SDLK_LSHIFT, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EngineKeyFromSdl(c.sdl), c.engine) << SDL_GetKeyName(c.sdl);
  }
}

}  // namespace
}  // namespace torq
