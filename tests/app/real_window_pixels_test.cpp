// The real window shows exactly the headless pixels: the pointer wanders over the main
// screen of torq-demo in a window on a virtual X display (so frames change a little at a
// time, are drawn and presented by their damaged rectangles, and the loop sleeps between
// inputs), comes to rest on a palette entry until its tooltip is up, then on the title
// bar's help button; the window's pixels are read from the X server each time and compared
// with a headless run that ends in the same states. Skipped where Xvfb, xdotool or
// ImageMagick's import are not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/dialogs/system/child_process.h"
#include "platform/engine/image/image_codec.h"

namespace torq {
namespace {

constexpr const char* kWindowScript = R"SCRIPT(#!/bin/bash
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_STATE_HOME="$2/state"
"$1" --settings-url http://127.0.0.1:9/none.xml > "$2/demo.out" 2>&1 &
pid=$!
window=""
for i in $(seq 1 100); do
  window=$(xdotool search --name "Torq Customizer v" 2>/dev/null | head -1)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -z "$window" ]] && { echo "NOWINDOW"; kill $pid; exit 0; }
for i in $(seq 1 100); do
  grep -qs "Device Version" "$2/state/torq-customizer/TorqCustomizer.log" && break
  sleep 0.1
done
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 300)) $((Y + 450)); sleep 0.3
for i in $(seq 1 40); do xdotool mousemove $((X + 300 + i * 9)) $((Y + 450 - i * 2)); sleep 0.03; done
xdotool mousemove $((X + 644)) $((Y + 379)); sleep 3
import -window root -crop "1024x600+$X+$Y" "$2/tooltip.png"
xdotool mousemove $((X + 950)) $((Y + 19)); sleep 1.5
import -window root -crop "1024x600+$X+$Y" "$2/button.png"
kill $pid
wait $pid
echo "DONE"
)SCRIPT";

constexpr const char* kHeadlessScript = R"SCRIPT(controller plug
wait-idle 60
expect-state 5
mouse 300 450
frames 30
mouse 644 379
frames 200
screenshot TOOLTIP
mouse 950 19
frames 60
screenshot BUTTON
)SCRIPT";

std::optional<image::DecodedImage> ReadPng(const std::filesystem::path& path) {
  const std::optional<std::vector<std::uint8_t>> bytes = image::ReadPictureFile(path.string().c_str());
  if (!bytes) return std::nullopt;
  return image::DecodeImage(bytes->data(), bytes->size());
}

// Pixels whose colour differs (alpha left out).
int DifferingPixels(const image::DecodedImage& a, const image::DecodedImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int differing = 0;
  for (std::size_t i = 0; i < a.argb.size(); ++i) differing += ((a.argb[i] ^ b.argb[i]) & 0x00FFFFFF) != 0 ? 1 : 0;
  return differing;
}

TEST(RealWindowPixels, AreTheHeadlessPixelsAfterThePointerWandered) {
  auto xvfbRun = FindProgram("xvfb-run");
  if (!xvfbRun || !FindProgram("xdotool") || !FindProgram("import")) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  auto folder = std::filesystem::temp_directory_path() / ("torq-real-window-pixels-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream((folder / "window.sh").string()) << kWindowScript;
  ChildResult window = RunChild({*xvfbRun, "-a", "-s", "-screen 0 1280x800x24", "/bin/bash",
                                 (folder / "window.sh").string(), TORQ_DEMO_BINARY, folder.string()},
                                true, std::chrono::seconds(90));
  ASSERT_TRUE(window.exited) << window.output;
  ASSERT_EQ(window.output.find("NOWINDOW"), std::string::npos) << window.output;

  std::string script = kHeadlessScript;
  script.replace(script.find("TOOLTIP"), 7, (folder / "headless_tooltip.png").string());
  script.replace(script.find("BUTTON"), 6, (folder / "headless_button.png").string());
  std::ofstream((folder / "headless.txt").string()) << script;
  ChildResult headless =
      RunChild({TORQ_DEMO_BINARY, "--headless", "--script", (folder / "headless.txt").string(), "--transcript",
                (folder / "headless.jsonl").string(), "--settings-url", "http://127.0.0.1:9/none.xml"},
               true, std::chrono::seconds(90));
  ASSERT_TRUE(headless.exited) << headless.output;

  for (const char* state : {"tooltip", "button"}) {
    const auto shown = ReadPng(folder / (std::string(state) + ".png"));
    const auto expected = ReadPng(folder / ("headless_" + std::string(state) + ".png"));
    ASSERT_TRUE(shown.has_value()) << state << "\n" << window.output;
    ASSERT_TRUE(expected.has_value()) << state << "\n" << headless.output;
    EXPECT_EQ(DifferingPixels(*shown, *expected), 0) << state;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace torq
