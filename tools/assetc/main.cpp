// torq_assetc: the build-time asset compiler.
//
//   torq_assetc font <font.ttf> <pixel size> <page width> <bitmap name> <out.fnt> <out.png>
//   torq_assetc glyphset <font.ttf> <pixel size> <out-metrics.bin> <out-title.rgba> <out-name.rgba>
//   torq_assetc atlas <manifest> <rendered dir> <out.png> <out-rects.cpp>
//   torq_assetc rgba <width> <height> <out.rgba>=<picture.png>...
//   torq_assetc rgb565 <width> <height> <out.rgb565> <picture.png>
//   torq_assetc measure <font.ttf> <pixel size> <text>
//   torq_assetc embed <out.cpp> <name>=<path>...
//
// Every command writes its outputs whole or fails with a message and a non-zero status.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetc/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fprintf(stderr, "usage: torq_assetc font|glyphset|atlas|rgba|rgb565|measure|embed ...\n");
    return 2;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  std::string error;
  bool ok = false;
  if (command == "font") {
    ok = torq::assetc::RunFontCommand(rest, error);
  } else if (command == "glyphset") {
    ok = torq::assetc::RunGlyphSetCommand(rest, error);
  } else if (command == "atlas") {
    ok = torq::assetc::RunAtlasCommand(rest, error);
  } else if (command == "rgba") {
    ok = torq::assetc::RunRgbaCommand(rest, error);
  } else if (command == "rgb565") {
    ok = torq::assetc::RunRgb565Command(rest, error);
  } else if (command == "measure") {
    ok = torq::assetc::RunMeasureCommand(rest, error);
  } else if (command == "embed") {
    ok = torq::assetc::RunEmbedCommand(rest, error);
  } else {
    error = "unknown command " + command;
  }
  if (!ok) {
    std::fprintf(stderr, "torq_assetc %s: %s\n", command.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
