/*
 * Chooses the frame indexes that one run exports and converts them to and from text. ReadFrameList
 * checks, sorts and deduplicates a file's indexes, and FramesOfRange falls back to every index
 * when no list is given. ShareOf takes one interleaved share of those indexes.
 */
#include "app/frame_share.h"

#include <algorithm>
#include <fstream>

#include "app/option_values.h"

namespace app {

std::vector<int32_t> FramesOfRange(int32_t total,
                                   const std::optional<std::vector<int32_t>>& listed) {
  if (listed) return *listed;
  std::vector<int32_t> frames;
  for (int32_t index = 0; index < total; ++index) frames.push_back(index);
  return frames;
}

std::vector<int32_t> ShareOf(const std::vector<int32_t>& frames, std::array<int32_t, 2> share) {
  std::vector<int32_t> mine;
  // Share {1, 3} of frames 0 to 7 picks positions 1, 4 and 7; a K at or beyond the frame count
  // gives an empty share.
  for (size_t k = static_cast<size_t>(share[0]); k < frames.size();
       k += static_cast<size_t>(share[1]))
    mine.push_back(frames[k]);
  return mine;
}

bool ReadFrameList(const std::string& path, int32_t total, std::vector<int32_t>& frames,
                   std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "--frame-list: cannot read " + path;
    return false;
  }
  frames.clear();
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    int32_t index = 0;
    // Only plain digits pass, so signs, spaces and indexes of total or more are rejected, with the
    // line number in the error.
    if (line.find_first_not_of("0123456789") != std::string::npos || !ParseInt(line, index) ||
        index >= total) {
      error = "--frame-list: " + path + " line " + std::to_string(lineNumber) + ": '" + line +
              "' is not a frame index from 0 to " + std::to_string(total - 1);
      return false;
    }
    frames.push_back(index);
  }
  if (in.bad()) {
    error = "--frame-list: cannot read " + path;
    return false;
  }
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return true;
}

bool WriteFrameList(const std::string& path, const std::vector<int32_t>& frames) {
  std::ofstream out(path, std::ios::trunc);
  for (const int32_t index : frames) out << index << "\n";
  out.close();
  // Checking after close catches both a file that failed to open and a write or flush that failed.
  return !out.fail();
}

std::string ModuleFrameList(const std::vector<int32_t>& frames) {
  std::string text;
  for (const int32_t index : frames) text += (text.empty() ? "" : ",") + std::to_string(index);
  return text;
}

}  // namespace app
