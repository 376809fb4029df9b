// Where a controller operation reports how far it has come: the heading and the step the
// progress panel shows, and its bar. The caller implements it (the window keeps the values
// for its panel, torqctl prints them); an operation calls it from the thread it runs on.
//
// Texts are literals or names from the combo database, both of which live for the whole
// run, so a sink may keep the pointer; nullptr is "no text", "" the empty text.
#pragma once

namespace torq {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Heading(const char* text) = 0;
  virtual void Step(const char* text) = 0;
  virtual void Percent(int percent) = 0;
};

// A sink for callers that do not follow the progress.
class NoProgress final : public ProgressSink {
 public:
  void Heading(const char* /*text*/) override {}
  void Step(const char* /*text*/) override {}
  void Percent(int /*percent*/) override {}
};

}  // namespace torq
