// The backward scan: count line breaks from the end in chunks until the kept lines are found.
#include "log/LogTrim.h"

#include <vector>

#include "base/Lines.h"
#include "platform/File.h"
#include "platform/FileError.h"

namespace runlog {

namespace {

constexpr size_t kChunk = size_t{64} * 1024;

}  // namespace

uint64_t NewestLinesOffset(uint64_t size, size_t keep, const ReadBytes& read)
{
    if (size == 0) return 0;
    const std::string lastByte = read(size - 1, 1);
    if (lastByte.empty()) return 0;
    // A break at the very end closes the last line but starts none, so it is passed over as well.
    const bool endsWithBreak = lastByte[0] == '\r' || lastByte[0] == '\n';
    const uint64_t breaksToPass = keep + (endsWithBreak ? 1 : 0);
    if (breaksToPass == 0) return size;

    uint64_t breaksSeen = 0;
    bool lineFeedAfter = false;  // the byte after this one is an LF, so a CR here joins it as CR LF
    for (uint64_t end = size; end > 0;) {
        const uint64_t begin = end > kChunk ? end - kChunk : 0;
        const std::string chunk = read(begin, static_cast<size_t>(end - begin));
        for (size_t i = chunk.size(); i-- > 0;) {
            const char c = chunk[i];
            bool isBreak = false;
            if (c == '\n') {
                isBreak = true;
                lineFeedAfter = true;
            } else {
                isBreak = c == '\r' && !lineFeedAfter;
                lineFeedAfter = false;
            }
            if (isBreak && ++breaksSeen == breaksToPass) return begin + i + 1;
        }
        end = begin;
    }
    return 0;
}

std::string NewestLinesText(uint64_t size, size_t keep, const ReadBytes& read)
{
    const uint64_t offset = NewestLinesOffset(size, keep, read);
    return base::WithCrLfBreaks(read(offset, static_cast<size_t>(size - offset)));
}

void AppendWhole(platform::File& file, uint64_t end, std::string_view bytes)
{
    try {
        file.WriteAt(end, bytes);
    } catch (const platform::FileError&) {
        try {
            file.Truncate(end);
        } catch (const platform::FileError&) {
        }
        throw;
    }
}

void TrimFileToNewestLines(platform::File& file, size_t keep)
{
    const ReadBytes read = [&file](uint64_t offset, size_t count) { return file.ReadAt(offset, count); };
    const uint64_t size = file.Size();
    const uint64_t offset = NewestLinesOffset(size, keep, read);
    const std::string kept = base::WithCrLfBreaks(read(offset, static_cast<size_t>(size - offset)));
    // The kept lines are written over the file's head under the one open. A crash part-way leaves
    // their head followed by the old file from where the write stopped, which still holds every kept
    // line: lines may stand twice, none is lost. That fails only when the kept text both reaches into
    // the bytes it came from and is longer than they are (lone breaks widened to CR LF): then a whole
    // copy goes to the end of the file first, to survive the rewrite; a copy cut short is taken off
    // again, as a line cut short is.
    if (kept.size() > offset && kept.size() != size - offset) AppendWhole(file, size, kept);
    file.WriteAt(0, kept);
    file.Truncate(kept.size());
}

}  // namespace runlog
