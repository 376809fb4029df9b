// Running torq-demo on a scenario script and reading what it did: the fixture the end-to-end
// tests share. Each test gets a fresh folder of its own (removed afterwards) for the script,
// the transcript and whatever the script dumps; the queries below parse the transcript, one
// JSON object a line, and fail the test on a line that is not one.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/file_bytes.h"

namespace torq::testing {

// Starts argv[0] (a full path) with the arguments and waits for it to end. There is no shell
// in between, so an argument with spaces or quotes reaches the program as it is. Standard
// input is /dev/null; with `outputPath` set, standard output and error go to that file. A
// program still running after `limit` is killed. Returns its exit status, or -1 when it could
// not be started, ended by a signal or had to be killed.
[[nodiscard]] int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& outputPath,
                             std::chrono::seconds limit);

// A text field as the transcript writes it, `"key":"value"`, the value escaped.
[[nodiscard]] std::string JsonField(std::string_view key, std::string_view value);

// Arguments for runs that need no settings document: its address is a closed local port,
// so no run waits on the network.
[[nodiscard]] std::vector<std::string> NoSettingsServer();

class ScenarioTest : public ::testing::Test {
 protected:
  // `standingArguments` are passed to torq-demo on every run, after the script and the
  // transcript. A run without --settings-url gets NoSettingsServer().
  explicit ScenarioTest(std::vector<std::string> standingArguments = {});
  ~ScenarioTest() override;
  ScenarioTest(const ScenarioTest&) = delete;
  ScenarioTest& operator=(const ScenarioTest&) = delete;

  [[nodiscard]] std::string Path(std::string_view name) const;

  // From now on torq-demo's standard output and error go to Path("output.txt") rather than
  // to the test's own.
  void CaptureOutput() { captureOutput_ = true; }
  [[nodiscard]] std::string Output() const;

  // Writes the script to Path("script.txt") and runs `torq-demo --headless` on it with the
  // standing and the extra arguments. Returns the exit code (-1: it did not end by itself)
  // and keeps the transcript it wrote.
  int Run(const std::string& script, const std::vector<std::string>& extraArguments = {});

  [[nodiscard]] const std::string& Transcript() const { return transcript_; }
  // Every event, in order.
  [[nodiscard]] std::vector<nlohmann::json> TranscriptEvents() const;
  // The events of one kind, in order.
  [[nodiscard]] std::vector<nlohmann::json> Events(std::string_view event) const;
  [[nodiscard]] bool HasEvent(std::string_view event) const;

  // Positions of events in the transcript, npos when missing, so that tests can check the
  // order.
  [[nodiscard]] std::size_t LogAt(std::string_view text) const;
  // Any event with this text (message boxes, logs).
  [[nodiscard]] std::size_t TextAt(std::string_view text) const;
  [[nodiscard]] std::size_t StateChangeAt(int from, int to) const;

  [[nodiscard]] bool HasLog(std::string_view text) const { return LogAt(text) != std::string::npos; }
  // A message box with this text was shown.
  [[nodiscard]] bool HasMessage(std::string_view text) const;
  // The state machine entered `state` at some point.
  [[nodiscard]] bool ReachedState(int state) const;

 private:
  std::filesystem::path directory_;
  std::vector<std::string> standingArguments_;
  bool captureOutput_ = false;
  std::string transcript_;
};

}  // namespace torq::testing
