// Trimming the run log to its newest lines, reading back from the end only what those lines need.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class File;
}

namespace runlog {

inline constexpr uint64_t LogSizeLimit = 10'000'000;  // bytes; the trim runs above it, not at it
inline constexpr size_t LogKeepLines = 2'000;

// Reads up to count bytes at offset.
using ReadBytes = std::function<std::string(uint64_t offset, size_t count)>;

// The offset at which the newest `keep` lines of a text of `size` bytes begin (0 when it has no more).
uint64_t NewestLinesOffset(uint64_t size, size_t keep, const ReadBytes& read);

// The trimmed text: the newest `keep` lines, each followed by CR LF. Reads only from the offset above.
std::string NewestLinesText(uint64_t size, size_t keep, const ReadBytes& read);

// Writes bytes at the file's end; when the write fails (a full disk takes part of it), cuts the file
// back to end before the error goes on, so that no part stays for the next line to be glued to.
void AppendWhole(platform::File& file, uint64_t end, std::string_view bytes);

// Rewrites an open file to its newest `keep` lines.
void TrimFileToNewestLines(platform::File& file, size_t keep);

}  // namespace runlog
