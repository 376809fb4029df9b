// The runner's own script commands: pointer, buttons, wheel, keys, dialog answers,
// screenshots and expectations.
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/key_bindings.h"
#include "app/program.h"
#include "online/settings_document.h"
#include "platform/dialogs/scripted/scripted_dialogs.h"
#include "platform/engine/headless/headless_engine.h"
#include "tools/runner/command_registry.h"
#include "tools/runner/runner_context.h"
#include "tools/runner/scenario_runner.h"

namespace torq {
namespace {
using Words = std::vector<std::string>;

// Both bounds are inclusive, and the error text drops the range when they are equal: "mouse 5"
// fails with "takes 2 argument(s)", while "click 5" fails with "takes 2 to 3 arguments". Handlers
// call this before they index into words, because the indexing itself is unchecked.
bool WantCount(const Words& words, std::size_t low, std::size_t high, std::string& error) {
  if (words.size() < low || words.size() > high) {
    error = low == high ? "takes " + std::to_string(low) + " argument(s)"
                        : "takes " + std::to_string(low) + " to " + std::to_string(high) + " arguments";
    return false;
  }
  return true;
}

// The values are single bits so that they can be combined in heldButtons: left is 1, right is 2,
// both held is 3. On an unknown name bit keeps its old value.
bool ButtonBit(const std::string& name, int& bit, std::string& error) {
  if (name == "left") {
    bit = 1;
  } else if (name == "right") {
    bit = 2;
  } else {
    error = "button must be left or right, not \"" + name + "\"";
    return false;
  }
  return true;
}

// The engine takes the state of both buttons in one call, so both are rebuilt from heldButtons.
// Pressing right while left is held therefore sends (true, true) and does not let go of left.
void ApplyButtons(RunnerContext& context) {
  context.Engine().SetButtons((context.heldButtons & 1) != 0, (context.heldButtons & 2) != 0);
}

// Reads words[first] and words[first + 1] without a size check, so the caller must have counted
// the words. The limits of plus and minus 100000 keep the narrowing to int exact, and x and y are
// written only after both numbers have parsed.
bool Coordinates(const Words& words, std::size_t first, int& x, int& y, std::string& error) {
  long long px = 0, py = 0;
  if (!ParseInteger(words[first], -100000, 100000, px) || !ParseInteger(words[first + 1], -100000, 100000, py)) {
    error = "coordinates must be whole numbers";
    return false;
  }
  x = static_cast<int>(px);
  y = static_cast<int>(py);
  return true;
}

bool Frames(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 1, 1, error)) return false;
  long long count = 0;
  if (!ParseInteger(words[0], 0, 10'000'000, count)) {
    error = "frame count must be a whole number from 0";
    return false;
  }
  // Appends the frames to the context's queue and returns before they have run. A count of 0
  // queues nothing, and the upper limit of ten million fits the int cast.
  context.RunFrames(static_cast<int>(count));
  return true;
}

bool Mouse(RunnerContext& context, const Words& words, std::string& error) {
  // The one-word form has to be tested before the count check, which would reject it for not
  // having two words.
  if (words.size() == 1 && words[0] == "outside") {
    context.Engine().SetMouseOutside();
    return true;
  }
  if (!WantCount(words, 2, 2, error)) return false;
  int x = 0, y = 0;
  if (!Coordinates(words, 0, x, y, error)) return false;
  context.Engine().SetMousePosition(static_cast<float>(x), static_cast<float>(y));
  return true;
}

bool Press(RunnerContext& context, const Words& words, std::string& error) {
  int bit = 0;
  // The order inside the condition matters: words[0] may be read only once WantCount has confirmed
  // that it exists.
  if (!WantCount(words, 1, 1, error) || !ButtonBit(words[0], bit, error)) return false;
  // The bit stays set across later script lines until a release, or a click with the same button,
  // clears it. Pressing a held button again changes nothing.
  context.heldButtons |= bit;
  ApplyButtons(context);
  return true;
}

bool Release(RunnerContext& context, const Words& words, std::string& error) {
  int bit = 0;
  if (!WantCount(words, 1, 1, error) || !ButtonBit(words[0], bit, error)) return false;
  // Clears just this button's bit: with both held (3), releasing left leaves 2, so right stays
  // down. Releasing a button that is already up is accepted.
  context.heldButtons &= ~bit;
  ApplyButtons(context);
  return true;
}

// The pointer moves and the button goes down at once, while the two frames and the release between
// them are queued. The program thus gets one frame with the button down and one with it up.
bool Click(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 2, 3, error)) return false;
  int x = 0, y = 0, bit = 1;
  if (!Coordinates(words, 0, x, y, error)) return false;
  // Without a third word, bit keeps its initial 1, the left button. All words are checked before
  // the engine is touched, so a malformed click moves nothing.
  if (words.size() == 3 && !ButtonBit(words[2], bit, error)) return false;
  context.Engine().SetMousePosition(static_cast<float>(x), static_cast<float>(y));
  context.heldButtons |= bit;
  ApplyButtons(context);
  context.RunFrames(1);
  // The release must go through the queue. Cleared directly here, the button would be up again
  // before the queued frame ran, and the press would be lost. The bit is a local and is captured
  // by value, while the context is captured by reference and must outlive the step.
  context.Then([&context, bit] {
    context.heldButtons &= ~bit;
    ApplyButtons(context);
  });
  context.RunFrames(1);
  return true;
}

bool Wheel(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 1, 1, error)) return false;
  long long count = 0;
  if (!ParseInteger(words[0], -1000, 1000, count)) {
    error = "wheel count must be a whole number";
    return false;
  }
  // The sign is passed on, so a script can turn the wheel both ways; 0 is accepted too.
  context.Engine().SetWheel(static_cast<int>(count));
  return true;
}

bool Key(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 1, 1, error)) return false;
  // The result is empty for a name that is not in the key table, which turns a misspelt key into a
  // script error.
  const std::optional<int> key = KeyNamed(words[0]);
  if (!key) {
    error = "unknown key \"" + words[0] + "\"";
    return false;
  }
  context.Engine().PressKey(*key);
  return true;
}

// Queues one answer for the scripted dialogs. An unknown word fails before anything is queued, so
// the order of the earlier answers is kept.
bool Answer(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 1, 1, error)) return false;
  if (words[0] == "yes") {
    context.Dialogs().QueueAnswer(MessageAnswer::Yes);
  } else if (words[0] == "no") {
    context.Dialogs().QueueAnswer(MessageAnswer::No);
  } else if (words[0] == "ok") {
    context.Dialogs().QueueAnswer(MessageAnswer::Ok);
  } else if (words[0] == "dismiss") {
    // The box closed without a button (its window closed, or it could not be shown).
    context.Dialogs().QueueAnswer(MessageAnswer::Failed);
  } else {
    error = "answer must be yes, no, ok or dismiss";
    return false;
  }
  return true;
}

bool ChooseFile(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 1, 1, error)) return false;
  context.Dialogs().QueueFile(words[0]);
  return true;
}

bool ChooseCancel(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 0, 0, error)) return false;
  // An empty optional stands for a file dialog closed without a choice, whereas ChooseFile queues
  // a path.
  context.Dialogs().QueueFile(std::nullopt);
  return true;
}

bool Screenshot(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 1, 1, error)) return false;
  // The picture is saved while the line is being handled, with no step queued for it.
  if (!context.Engine().SaveScreenshot(words[0])) {
    error = "cannot write the screenshot \"" + words[0] + "\"";
    return false;
  }
  return true;
}

bool ExpectState(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 1, 1, error)) return false;
  long long expected = 0;
  if (!ParseInteger(words[0], 0, MAX_APP_STATES - 1, expected)) {
    error = "state must be a number from 0 to 17";
    return false;
  }
  // The comparison is made immediately and does not wait for the state to be reached, so a script
  // must run its frames or a wait first.
  const int actual = StateNumber(context.program->shell.appState);
  if (actual != expected) {
    error = "expected state " + std::to_string(expected) + ", the program is in state " + std::to_string(actual);
    return false;
  }
  return true;
}

// The settings document is fetched beside the window and applied in the first frame after
// it arrived: frames run (about a millisecond of wall time each) until a frame has taken
// the fetch's outcome, for at most the fetch's own time limit and a margin.
bool WaitSettings(RunnerContext& context, const Words& words, std::string& error) {
  if (!WantCount(words, 0, 0, error)) return false;
  const Program* program = context.program;
  // The wait is limited in frames, not in time. As a waiting frame sleeps for at least a
  // millisecond, the timeout in milliseconds serves as the frame count: a 10 s timeout would give
  // 10000 + 2000 = 12000 frames.
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kSettingsTotalTimeout).count() + 2000;
  context.WaitUntil(
      [program] {
        // Tested before the sleep, so a fetch that has already been dealt with ends the wait
        // without delay.
        if (!program->settingsFetch.Awaiting()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
      },
      static_cast<int>(limit), "the settings document fetch did not end");
  // True means just that the line was well formed. A fetch that does not end is reported later,
  // through the message given to WaitUntil.
  return true;
}

bool ExpectExit(RunnerContext& /*context*/, const Words& words, std::string& error) {
  // A stray argument gets its own message, although the line fails in both cases.
  if (!WantCount(words, 0, 0, error)) return false;
  // Lines after the program's end are never run, so reaching this one means it is running.
  error = "expected the program to have ended, it is still running";
  return false;
}
}  // namespace

// Ties the script names to the handlers above. They sit in an unnamed namespace, so a new handler
// cannot be used from a script until it has a line here.
void RegisterBuiltInCommands(CommandRegistry& registry) {
  registry.Register("frames", Frames);
  registry.Register("mouse", Mouse);
  registry.Register("press", Press);
  registry.Register("release", Release);
  registry.Register("click", Click);
  registry.Register("wheel", Wheel);
  registry.Register("key", Key);
  registry.Register("answer", Answer);
  registry.Register("choose-file", ChooseFile);
  registry.Register("choose-cancel", ChooseCancel);
  registry.Register("screenshot", Screenshot);
  registry.Register("expect-state", ExpectState);
  registry.Register("expect-exit", ExpectExit);
  registry.Register("wait-settings", WaitSettings);
}

}  // namespace torq
