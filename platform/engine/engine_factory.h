// hgeCreate over SDL2 (engine_factory.cpp); declared with the window engine's interface.
#pragma once

#include "platform/engine/window_engine.h"
