// A font built from its embedded descriptor and page picture, as the program builds its two faces.
#pragma once

#include <memory>

#include "assets/embedded_assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/hge_font.h"

namespace torq::testing {

inline std::unique_ptr<hgeFont> EmbeddedFont(Engine& engine, const char* descriptorName, const char* pageName) {
  auto descriptor = assets::Find(descriptorName);
  auto page = assets::Find(pageName);
  return std::make_unique<hgeFont>(&engine, descriptor.data(), descriptor.size(), page.data(), page.size(), false);
}

}  // namespace torq::testing
