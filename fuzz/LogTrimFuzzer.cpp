// The run log's trim: the streaming runlog::NewestLinesText, reading back through a callback, must
// give byte for byte what runlog::NewestLinesSimple gives from the whole text; and so must
// TrimFileToNewestLines on a real file.
//
// Input: bytes 0-1 the number of lines to keep (little-endian, modulo 3001); byte 2 how often the
// text repeats (low four bits, plus one) and what follows it (bits 4-5); bytes 3-4 a number n
// (little-endian); the rest is the text. What follows: nothing; enough bytes 'a' that the first
// border of the 64 KiB chunks the backward scan reads falls inside the repeated text, n modulo its
// length (at most 65535) bytes before its end, there to split a CR LF; n % 4096 CRs; n % 4096 LFs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "log/LogTrim.h"
#include "platform/File.h"
#include "tests/support/LogTrimReference.h"

namespace {

// The size of the backward scan's reads in log/LogTrim.cpp.
constexpr uint64_t kChunk = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5) return 0;
    const size_t keep = (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % 3001;
    const size_t repeats = (data[2] & 0x0F) + 1u;
    const size_t n = static_cast<size_t>(data[3]) | static_cast<size_t>(data[4]) << 8;
    const std::string_view body(reinterpret_cast<const char*>(data) + 5, size - 5);
    const size_t repeated = body.size() * repeats;
    char pad = 0;
    size_t padLength = 0;
    switch ((data[2] >> 4) & 3) {
    case 1: pad = 'a', padLength = kChunk - n % (std::min<size_t>(repeated, kChunk - 1) + 1); break;
    case 2: pad = '\r', padLength = n % 4096; break;
    case 3: pad = '\n', padLength = n % 4096; break;
    }

    std::string text;
    text.reserve(repeated + padLength);
    for (size_t i = 0; i < repeats; ++i) text += body;
    text.append(padLength, pad);

    const std::string expected = runlog::NewestLinesSimple(text, keep);

    uint64_t lowestRead = UINT64_MAX;
    const runlog::ReadBytes read = [&](uint64_t offset, size_t count) {
        FUZZ_CHECK(offset <= text.size(), "read at " + std::to_string(offset) + " of a text of " + std::to_string(text.size()));
        lowestRead = std::min(lowestRead, offset);
        return text.substr(static_cast<size_t>(offset), count);
    };
    const std::string context = "keep " + std::to_string(keep) + ", size " + std::to_string(text.size());

    const std::string streamed = runlog::NewestLinesText(text.size(), keep, read);
    FUZZ_CHECK(streamed == expected, context + "\nstreamed " + fuzz::Shown(streamed) + "\nexpected " + fuzz::Shown(expected));

    // The scan reads back no further than the chunk that holds the offset it finds.
    lowestRead = UINT64_MAX;
    const uint64_t offset = runlog::NewestLinesOffset(text.size(), keep, read);
    FUZZ_CHECK(offset <= text.size(), context + ", offset " + std::to_string(offset));
    FUZZ_CHECK(lowestRead == UINT64_MAX || lowestRead + kChunk >= offset,
               context + ", offset " + std::to_string(offset) + ", yet read from " + std::to_string(lowestRead));

    // The same trim of a file in place: the file ends up holding exactly the kept lines.
    const platform::Utf8Path path = fuzz::ScratchFolder::Get().File("record.log");
    fuzz::WriteFileBytes(path, text);
    {
        platform::File file = platform::File::OpenShared(path, platform::FileAccess::ReadWrite);
        runlog::TrimFileToNewestLines(file, keep);
    }
    const std::string trimmed = fuzz::ReadFileBytes(path);
    FUZZ_CHECK(trimmed == expected, context + "\nfile " + fuzz::Shown(trimmed) + "\nexpected " + fuzz::Shown(expected));
    return 0;
}
