#include "tools/torqctl/progress_display.h"

#include <algorithm>

namespace torq::torqctl {
namespace {

constexpr int kBarWidth = 26;
// The longest text beside the bar, so that the line never wraps on an 80-column terminal.
constexpr std::size_t kLabelWidth = 44;

std::string Label(const ProgressSample& sample) {
  if (sample.step.empty()) return sample.heading;
  return sample.step;
}

}  // namespace

std::string ProgressBarLine(const ProgressSample& sample, int width) {
  const int percent = std::clamp(sample.percent, 0, 100);
  const int filled = percent * width / 100;
  std::string label = Label(sample);
  if (label.size() > kLabelWidth) label.resize(kLabelWidth);
  label.resize(kLabelWidth, ' ');
  char tail[8];
  std::snprintf(tail, sizeof tail, " %3d%%", percent);
  return label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(width - filled), ' ') + "]" + tail;
}

void ProgressDisplay::Show(const ProgressSample& sample) {
  if (quiet_ || (sample.heading.empty() && sample.step.empty())) return;
  if (terminal_) {
    std::fprintf(out_, "\r%s", ProgressBarLine(sample, kBarWidth).c_str());
    std::fflush(out_);
    barOpen_ = true;
    return;
  }
  // Without a terminal a line per step: a log should not fill with percentages.
  std::string line = sample.heading;
  if (!sample.step.empty()) line += (line.empty() ? "" : ": ") + sample.step;
  if (line == lastLine_) return;
  lastLine_ = line;
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void ProgressDisplay::Finish() {
  if (!barOpen_) return;
  std::fprintf(out_, "\n");
  std::fflush(out_);
  barOpen_ = false;
}

}  // namespace torq::torqctl
