// Which frames of a range one run writes: all of them, or those a frame
// list names, and of those the share K of N (--shard). The module gets the
// chosen indexes as its frame list and writes them under the range's own
// file names, so that the shares of several runs together are the range.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The frame indexes (from 0) of a range of `total` frames that `listed`
// names (all of them when it is unset), ascending.
std::vector<int32_t> FramesOfRange(int32_t total, const std::optional<std::vector<int32_t>>& listed);

// Share `share` = {K, N} of `frames`: the K-th, (K+N)-th, (K+2N)-th, ...
// Interleaved, so that the shares differ by at most one frame and each
// gets early and late frames alike.
std::vector<int32_t> ShareOf(const std::vector<int32_t>& frames, std::array<int32_t, 2> share);

// Reads a frame list: one index a line (empty lines skipped), each from 0
// to `total` - 1; sorted, each once. False with one line in `error`.
bool ReadFrameList(const std::string& path, int32_t total, std::vector<int32_t>& frames,
                   std::string& error);
// Writes `frames` as such a list; false when the file could not be written.
bool WriteFrameList(const std::string& path, const std::vector<int32_t>& frames);

// The indexes as the module's frame list takes them: "1,5,9".
std::string ModuleFrameList(const std::vector<int32_t>& frames);

}  // namespace app
