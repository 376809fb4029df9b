// The real window on a virtual X display: its size, a drag by the title band, the close
// button ending the program, and the window enlarged twice. Skipped where Xvfb, xdotool or
// the window manager are not installed: the window hands its band to the desktop, so a
// drag needs a window manager to move it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/dialogs/system/child_process.h"

namespace torq {
namespace {

// Starts torq-demo, waits for its window, prints its geometry, drags it by (40, 24) with a
// press in the band, prints the new place, clicks the close button and prints how the
// program ended.
constexpr const char* kWindowScript = R"SCRIPT(#!/bin/bash
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_STATE_HOME="$2/state"
openbox > "$2/wm.out" 2>&1 &
wm=$!
sleep 0.5
# A closed local port stands in for the settings server: the test never leaves the machine.
"$1" --settings-url http://127.0.0.1:9/none.xml > "$2/demo.out" 2>&1 &
pid=$!
window=""
for i in $(seq 1 100); do
  window=$(xdotool search --name "Torq Customizer v" 2>/dev/null | head -1)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -z "$window" ]] && { echo "NOWINDOW"; kill $pid; exit 0; }
# The demo controller is connected in the first frames, on its real-time link; a drag that
# began while that connect still held the frame would lose its first steps. Its version
# line says the connect is under way; the pause after it covers the record read.
for i in $(seq 1 100); do
  grep -qs "Device Version" "$2/state/torq-customizer/TorqCustomizer.log" && break
  sleep 0.1
done
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "GEOMETRY $WIDTH $HEIGHT $X $Y"
import -window root "$2/window.png"
xdotool mousemove $((X + 500)) $((Y + 10)); sleep 0.3
xdotool mousedown 1; sleep 0.3
for step in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative -- 5 3; sleep 0.1; done
sleep 0.3; xdotool mouseup 1; sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "MOVED $X $Y"
xdotool mousemove $((X + 1003)) $((Y + 19)); sleep 0.3
xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
for i in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "STILLRUNNING"; kill $pid; fi
wait $pid
echo "EXIT $?"
kill $wm
)SCRIPT";

// Starts torq-demo --scale 2, waits until its controller is connected and faded in with the
// pointer off the window, and writes the window's picture to scaled.png.
constexpr const char* kScaledScript = R"SCRIPT(#!/bin/bash
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_STATE_HOME="$2/state"
"$1" --settings-url http://127.0.0.1:9/none.xml --scale 2 > "$2/demo.out" 2>&1 &
pid=$!
window=""
for i in $(seq 1 100); do
  window=$(xdotool search --name "Torq Customizer v" 2>/dev/null | head -1)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -z "$window" ]] && { echo "NOWINDOW"; kill $pid; exit 0; }
xdotool mousemove 0 0
for i in $(seq 1 100); do
  grep -qs "Device Version" "$2/state/torq-customizer/TorqCustomizer.log" && break
  sleep 0.1
done
# The fade-in is over once two pictures a second apart are the same (a sanitizer build
# draws its frames slowly).
sleep 1
import -window "$window" "$2/scaled.png"
for i in $(seq 1 20); do
  sleep 1
  import -window "$window" "$2/again.png"
  [[ "$(compare -metric AE "$2/scaled.png" "$2/again.png" null: 2>&1)" == "0" ]] && break
  mv "$2/again.png" "$2/scaled.png"
done
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "GEOMETRY $WIDTH $HEIGHT"
kill $pid
wait $pid
)SCRIPT";

TEST(RealWindow, IsTenTwentyFourBySixHundredDragsByItsBandAndCloses) {
  auto xvfbRun = FindProgram("xvfb-run");
  if (!xvfbRun || !FindProgram("xdotool") || !FindProgram("import") || !FindProgram("openbox")) {
    GTEST_SKIP() << "Xvfb, xdotool or openbox missing";
  }
  auto folder = std::filesystem::temp_directory_path() / ("torq-real-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream((folder / "window.sh").string()) << kWindowScript;

  ChildResult result = RunChild({*xvfbRun, "-a", "-s", "-screen 0 1280x800x24", "/bin/bash",
                                 (folder / "window.sh").string(), TORQ_DEMO_BINARY, folder.string()},
                                true, std::chrono::seconds(90));
  ASSERT_TRUE(result.exited) << result.output;
  std::istringstream lines(result.output);
  int width = 0, height = 0, left = 0, top = 0, movedLeft = 0, movedTop = 0, exitCode = -1;
  bool closed = true;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "GEOMETRY") words >> width >> height >> left >> top;
    if (key == "MOVED") words >> movedLeft >> movedTop;
    if (key == "STILLRUNNING") closed = false;
    if (key == "EXIT") words >> exitCode;
    ASSERT_NE(key, "NOWINDOW") << result.output;
  }
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 600);
  // The window moved exactly as far as the cursor did while the button was held.
  EXPECT_EQ(movedLeft - left, 40) << result.output;
  EXPECT_EQ(movedTop - top, 24) << result.output;
  EXPECT_TRUE(closed) << result.output;
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "window.png"));
  std::filesystem::remove_all(folder);
}

// Scale 2: a window of twice the size whose picture, halved, is the headless picture of the
// same screen pixel for pixel, and doubled again is itself (every pixel a 2 x 2 block).
TEST(RealWindow, AtScaleTwoShowsTheHeadlessPictureWithEveryPixelDoubled) {
  auto xvfbRun = FindProgram("xvfb-run");
  if (!xvfbRun || !FindProgram("xdotool") || !FindProgram("import") || !FindProgram("compare")) {
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
  }
  auto folder = std::filesystem::temp_directory_path() / ("torq-scaled-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string dir = folder.string();
  std::ofstream(dir + "/scaled.sh") << kScaledScript;
  std::ofstream(dir + "/headless.txt") << "controller plug\nwait-idle\nframes 10\nscreenshot " << dir
                                       << "/headless.png\n";

  ChildResult window =
      RunChild({*xvfbRun, "-a", "-s", "-screen 0 2560x1440x24", "/bin/bash", dir + "/scaled.sh", TORQ_DEMO_BINARY, dir},
               true, std::chrono::seconds(90));
  ASSERT_TRUE(window.exited) << window.output;
  ASSERT_EQ(window.output.find("NOWINDOW"), std::string::npos) << window.output;
  EXPECT_NE(window.output.find("GEOMETRY 2048 1200"), std::string::npos) << window.output;
  ChildResult headless = RunChild(
      {TORQ_DEMO_BINARY, "--headless", "--script", dir + "/headless.txt", "--transcript", dir + "/headless.jsonl"},
      true, std::chrono::seconds(60));
  ASSERT_TRUE(headless.exited) << headless.output;

  // ImageMagick's -sample takes every other pixel, without filtering; `compare -metric AE`
  // prints how many pixels differ.
  ChildResult compared = RunChild({"/bin/bash", "-c",
                                   "cd \"$0\" && convert scaled.png -sample 50% half.png && "
                                   "convert half.png -sample 200% doubled.png && "
                                   "compare -metric AE half.png headless.png null: 2>&1; echo; "
                                   "compare -metric AE scaled.png doubled.png null: 2>&1; echo",
                                   dir},
                                  true, std::chrono::seconds(60));
  ASSERT_TRUE(compared.exited) << compared.output;
  EXPECT_EQ(compared.output, "0\n0\n");
  std::filesystem::remove_all(folder);
}

// SDL falls back to drivers that show nothing; the window must say so and end instead of
// running where no one can see it.
TEST(RealWindow, RefusesVideoDriversThatShowNothing) {
  const std::string script =
      "SDL_VIDEODRIVER=$1 SDL_AUDIODRIVER=dummy \"$0\" --settings-url http://127.0.0.1:9/none.xml 2>&1";
  for (const char* driver : {"dummy", "offscreen"}) {
    ChildResult result =
        RunChild({"/bin/bash", "-c", script, TORQ_DEMO_BINARY, driver}, true, std::chrono::seconds(20));
    ASSERT_TRUE(result.exited) << driver << ": still running";
    EXPECT_NE(result.output.find(std::string("No display: SDL's \"") + driver + "\" video driver shows no window.\n"),
              std::string::npos)
        << result.output;
  }
}

}  // namespace
}  // namespace torq
