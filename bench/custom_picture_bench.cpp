// The custom picture's costs on the main thread: loading a camera-sized picture (the frame
// stalls for that long), refusing a file whose header claims a huge picture, and the
// conversion of the window at confirm.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controller/update_worker.h"
#include "editors/custom_image_editor.h"  // ConvertWindow
#include "platform/engine/headless/headless_engine.h"
#include "platform/engine/image/image_codec.h"
#include "tests/support/pattern_picture.h"

namespace {

using namespace torq;

std::string BenchFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("torq-bench-" + name)).string();
}

// Writes a 4000 x 3000 picture with some structure, so it compresses like a picture rather
// than a flat colour; returns its path.
std::string WritePhotoFile() {
  const int width = 4000, height = 3000;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | static_cast<std::uint32_t>((x ^ y) & 0xFF) << 16 |
                                                        static_cast<std::uint32_t>((x * 3 + y) & 0xFF) << 8 |
                                                        static_cast<std::uint32_t>((y / 7) & 0xFF);
    }
  }
  std::string file = BenchFile("photo.png");
  if (!image::WritePng(file, pixels.data(), width, height, width)) std::abort();
  return file;
}

void LoadCameraSizedPng(benchmark::State& state) {
  HeadlessEngine engine;
  const std::string file = WritePhotoFile();
  for (auto _ : state) {
    const HTEXTURE texture = engine.Texture_Load(file.c_str());
    if (texture == 0) state.SkipWithError("not loaded");
    engine.Texture_Free(texture);
  }
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  std::filesystem::remove(file);
}
BENCHMARK(LoadCameraSizedPng)->Unit(benchmark::kMillisecond);

void RefuseHugeHeaderPng(benchmark::State& state) {
  // A header claiming 40000 x 40000 RGB, correct checksum, then 4 KiB of image data.
  const std::vector<std::uint8_t> bytes = testing::OversizedPngBytes(40000, 40000);
  HeadlessEngine engine;
  for (auto _ : state) {
    if (engine.Texture_Load(bytes.data(), bytes.size()) != 0) state.SkipWithError("accepted");
  }
}
BENCHMARK(RefuseHugeHeaderPng)->Unit(benchmark::kMicrosecond);

void ConvertWindowAtConfirm(benchmark::State& state) {
  std::vector<std::uint32_t> picture(640 * 480, 0xFF336699);
  CustomImageBuffer out{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ConvertWindow(picture.data(), 640, 480, 50, 20, out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ConvertWindowAtConfirm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
