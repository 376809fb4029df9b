// The presents and rests a window program recorded through the preloaded present recorder
// (present_recorder/present_recorder.cpp), and the span of one flow cut out of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace torq::bench {

// Times are CLOCK_MONOTONIC nanoseconds, the clock of std::chrono::steady_clock on Linux.
struct Present {
  long long ns = 0;
  std::uint64_t pictureHash = 0;
};

// Reads the recorder's file as it grows; a line still being written is left for the next read.
class PresentLog {
 public:
  explicit PresentLog(std::string path) : path_(std::move(path)) {}

  void ReadNew() {
    std::ifstream file(path_, std::ios::binary);
    if (!file) return;
    file.seekg(static_cast<std::streamoff>(offset_));
    std::string line;
    while (std::getline(file, line)) {
      if (file.eof()) break;  // no newline yet: written only in part
      offset_ += line.size() + 1;
      std::istringstream words(line);
      char kind = 0;
      long long ns = 0;
      words >> kind >> ns;
      if (kind == 'P') {
        std::string hash;
        words >> hash;
        presents_.push_back(Present{ns, std::stoull(hash, nullptr, 16)});
      } else if (kind == 'R') {
        rests_.push_back(ns);
      }
    }
  }
  [[nodiscard]] const std::vector<Present>& Presents() const { return presents_; }
  // True when the program's loop went to sleep for lack of anything moving after `ns`.
  [[nodiscard]] bool RestedAfter(long long ns) const { return !rests_.empty() && rests_.back() > ns; }

 private:
  std::string path_;
  std::size_t offset_ = 0;
  std::vector<Present> presents_;
  std::vector<long long> rests_;
};

// The frames of one flow: from the last present at or before the input (first) to the present
// that showed its end (last), both indices into the presents.
struct FlowSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  bool pictureChanged = false;  // the flow showed something: its end is a picture
};

// The last present at or before ns; nullopt when none was made yet.
[[nodiscard]] inline std::optional<std::size_t> LastPresentAtOrBefore(const std::vector<Present>& presents,
                                                                      long long ns) {
  const auto after =
      std::upper_bound(presents.begin(), presents.end(), ns, [](long long t, const Present& p) { return t < p.ns; });
  if (after == presents.begin()) return std::nullopt;
  return static_cast<std::size_t>(after - presents.begin()) - 1;
}

// The first present whose picture differs from the one before it, counting from the end: the
// first present of the picture the window settled on. `first` when nothing changed after it.
[[nodiscard]] inline std::size_t FirstPresentOfLastPicture(const std::vector<Present>& presents, std::size_t first) {
  std::size_t start = presents.size() - 1;
  while (start > first && presents[start - 1].pictureHash == presents[start].pictureHash) --start;
  return start;
}

struct SpanFigures {
  double longestGapMs = 0;
  int frames = 0;  // presents after the first one, up to and including the last
  double spanMs = 0;
};

// The figures of a span that began with an input at inputNs.
[[nodiscard]] inline SpanFigures MeasureSpan(const std::vector<Present>& presents, const FlowSpan& span,
                                             long long inputNs) {
  SpanFigures figures;
  for (std::size_t i = span.first + 1; i <= span.last; ++i) {
    figures.longestGapMs =
        std::max(figures.longestGapMs, static_cast<double>(presents[i].ns - presents[i - 1].ns) / 1e6);
  }
  figures.frames = static_cast<int>(span.last - span.first);
  figures.spanMs = static_cast<double>(presents[span.last].ns - inputNs) / 1e6;
  return figures;
}

}  // namespace torq::bench
