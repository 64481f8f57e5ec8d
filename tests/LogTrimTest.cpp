// The backward-reading trim against the simple whole-file form, on generated texts and real files.
#include <gtest/gtest.h>

#include <random>

#include "TempFolder.h"
#include "log/LogTrim.h"
#include "platform/File.h"
#include "tests/support/LogTrimReference.h"

namespace {

// Runs the backward trim on a string in place of a file: the callback hands out the requested
// piece, shortened where it would pass the end.
std::string TrimByStreaming(const std::string& text, size_t keep)
{
    return runlog::NewestLinesText(text.size(), keep,
                                   [&text](uint64_t offset, size_t count) { return text.substr(offset, count); });
}

// Random lines with every kind of break, long enough to cross the reader's chunk boundaries.
std::string GeneratedText(std::mt19937& random, size_t lines, size_t maxLineLength)
{
    // The mixed breaks matter for a backward reader: seen from its end, "\r\r\n" is a CR LF with a
    // lone CR before it, and a pair may lie across two chunks.
    const char* const breaks[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    std::string text;
    for (size_t i = 0; i < lines; ++i) {
        text.append(random() % (maxLineLength + 1), static_cast<char>('a' + random() % 26));
        // A NUL must count as an ordinary character here and not end the text.
        if (random() % 7 == 0) text += '\0';
        text += breaks[random() % 5];
    }
    if (random() % 2) text.append(random() % 5, 'z');  // sometimes no break at the very end
    return text;
}

}  // namespace

TEST(LogTrim, SmallCasesMatchTheSimpleForm)
{
    const char* const texts[] = {"",           "\r\n",           "\n",         "\r",          "a", "a\r\n", "a\rb\nc\r\nd",
                                 "\r\r\n\n\r", "a\r\n\r\nb\r\n", "x\n\r\n\ry", "\r\n\r\n\r\n"};
    for (const char* text : texts)
        for (size_t keep : {0u, 1u, 2u, 3u, 10u})
            EXPECT_EQ(TrimByStreaming(text, keep), runlog::NewestLinesSimple(text, keep))
                << "text \"" << text << "\" keep " << keep;
}

TEST(LogTrim, GeneratedTextsMatchTheSimpleForm)
{
    std::mt19937 random(20261216);
    for (int round = 0; round < 60; ++round) {
        // Few lines longer than a read chunk, many short ones, and very many tiny ones.
        const size_t maxLineLength = round % 3 == 0 ? 70000 : round % 3 == 1 ? 200 : 3;
        // Up to 8 lines of the long kind or 3000 of the others, so keeping 2000 cuts some texts
        // and leaves others whole.
        const size_t lines = 1 + random() % (round % 3 == 0 ? 8 : 3000);
        const std::string text = GeneratedText(random, lines, maxLineLength);
        for (size_t keep : {size_t{1}, size_t{7}, size_t{2000}})
            ASSERT_EQ(TrimByStreaming(text, keep), runlog::NewestLinesSimple(text, keep))
                << "round " << round << " keep " << keep << " size " << text.size();
    }
}

TEST(LogTrim, ReadsOnlyWhatTheKeptLinesNeed)
{
    // One line of five million characters comes first, so a reader that goes through the whole
    // text cannot stay unnoticed.
    std::string text(5'000'000, 'o');
    text += "\r\n";
    for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\r\n";
    uint64_t lowestOffset = text.size();
    const auto read = [&](uint64_t offset, size_t count) {
        lowestOffset = std::min(lowestOffset, offset);
        return text.substr(offset, count);
    };
    EXPECT_EQ(runlog::NewestLinesText(text.size(), 3, read), "line 7\r\nline 8\r\nline 9\r\n");
    // The three kept lines take 24 bytes. The bound leaves room for reading in chunks, but not for
    // going back through the long line.
    EXPECT_GT(lowestOffset, text.size() - 70'000) << "read far more than the newest lines";
}

TEST(LogTrim, RewritesAnOpenFileInPlace)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("big.log");
    std::mt19937 random(7);
    const std::string text = GeneratedText(random, 5000, 300);
    WriteFileBytes(path, text);
    {
        platform::File file = platform::File::OpenShared(path, platform::FileAccess::ReadWrite);
        runlog::TrimFileToNewestLines(file, 2000);
    }
    // About 5000 lines were written, well above the 2000 kept, so the file really has to shrink.
    EXPECT_EQ(ReadFileBytes(path), runlog::NewestLinesSimple(text, 2000));
}
