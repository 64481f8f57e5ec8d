// The run log on disk: creation, re-creation, line layout, and the trim at its size limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "ProgramFixture.h"
#include "base/Lines.h"
#include "log/LogTrim.h"
#include "log/RunLog.h"
#include "platform/AppFolder.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/Module.h"
#include "tests/support/LogTrimReference.h"
#include "tests/support/RunLogTesting.h"

using ::testing::ElementsAre;

namespace {

// A log body of exactly `size` bytes made of `lines` lines ending in lone LF, CR LF and lone CR in turn.
std::string LogBody(uint64_t size, size_t lines)
{
    const char* const breaks[] = {"\n", "\r\n", "\r"};
    std::string body;
    body.reserve(size);
    // Integer division leaves a remainder, and the last line takes it up: 100 bytes in 3 lines
    // give lengths 33, 33 and 34. Each length must have room for the text, its number and the
    // break, because the unsigned subtraction below would otherwise wrap to a huge count; lines
    // must not be zero.
    const uint64_t perLine = size / lines;
    for (size_t i = 0; i < lines; ++i) {
        std::string line = "old line " + std::to_string(i) + " ";
        // A lone CR is followed by the next line's "old line", never by an LF, so it cannot fuse
        // into a CR LF and lower the line count.
        const std::string lineBreak = breaks[i % 3];
        const uint64_t target = i + 1 == lines ? size - body.size() : perLine;
        line.append(target - line.size() - lineBreak.size(), 'x');
        body += line + lineBreak;
    }
    return body;
}

}  // namespace

using RunLogTest = ProgramFixture;

TEST_F(RunLogTest, WriteLogBeforeOpenLogUsesLogLog)
{
    // No name has been set yet, so the first line itself has to settle on the fallback name, which
    // LogFileName then reports.
    WriteLog("first");
    EXPECT_EQ(LogFileName(), "log.log");
    EXPECT_THAT(LogMessages("log.log"), ElementsAre("first"));
}

TEST_F(RunLogTest, OpenLogCreatesEmptyFileAndKeepsAnExistingOne)
{
    OpenLog("record.log");
    EXPECT_EQ(ReadFileBytes(File("record.log")), "");
    WriteFileBytes(File("other.log"), "1/2/21 1:00:00 am    earlier run\r\n");
    OpenLog("other.log");
    EXPECT_EQ(ReadFileBytes(File("other.log")), "1/2/21 1:00:00 am    earlier run\r\n");
    WriteLog("next run");
    EXPECT_THAT(LogMessages("other.log"), ElementsAre("earlier run", "next run"));
}

TEST_F(RunLogTest, LinesAreDateBlankTimeFourBlanksMessageCrLf)
{
    OpenLog("record.log");
    WriteLog("Load Software Number");
    WriteLog("");
    const std::string bytes = ReadFileBytes(File("record.log"));
    const std::vector<std::string> lines = base::SplitLines(bytes);
    ASSERT_EQ(lines.size(), 2u);
    // SplitLines takes the breaks off, so the 4 bytes left over are two CR LF pairs; lone LFs
    // would leave 2.
    EXPECT_EQ(bytes.size(), lines[0].size() + lines[1].size() + 4) << "every line ends in CR LF";
    EXPECT_THAT(lines[0], FullyMatches("[^ ]+ [^ ]+( [^ ]+)?    Load Software Number"));
    EXPECT_THAT(lines[1], FullyMatches("[^ ]+ [^ ]+( [^ ]+)?    "));
}

TEST_F(RunLogTest, DeletedLogIsCreatedAgainByTheNextLine)
{
    OpenLog("record.log");
    WriteLog("one");
    ASSERT_EQ(std::remove(File("record.log").Utf8().c_str()), 0);
    WriteLog("two");
    EXPECT_EQ(LogFileName(), "record.log");
    EXPECT_THAT(LogMessages(), ElementsAre("two"));
}

TEST_F(RunLogTest, TrimsOnlyWhenTheSizeBeforeTheLineIsOverTheLimit)
{
    struct Case {
        const char* name;
        uint64_t sizeBefore;
        size_t oldLines;
        bool trimmed;
    };
    // At exactly the limit the new line pushes the file past it, yet nothing is cut in that call.
    // The last two cases sit on either side of the 2000 lines kept: 1999 old lines plus the new
    // one all survive, while 2000 plus one lose the oldest.
    const Case cases[] = {
        {"exactly the limit", runlog::LogSizeLimit, 3000, false},
        {"one byte over", runlog::LogSizeLimit + 1, 3000, true},
        {"over, 2000 lines after the append", runlog::LogSizeLimit + 1, 1999, true},
        {"over, 2001 lines after the append", runlog::LogSizeLimit + 1, 2000, true},
    };
    for (const Case& c : cases) {
        ResetProcessState();
        const std::string before = LogBody(c.sizeBefore, c.oldLines);
        ASSERT_EQ(before.size(), c.sizeBefore);
        WriteFileBytes(File("record.log"), before);
        OpenLog("record.log");
        WriteLog("trimming call");
        const std::string after = ReadFileBytes(File("record.log"));
        const std::vector<std::string> lines = base::SplitLines(after);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_THAT(lines.back(), ::testing::EndsWith("    trimming call")) << c.name;
        if (!c.trimmed) {
            EXPECT_EQ(after.substr(0, before.size()), before) << c.name;
            EXPECT_EQ(lines.size(), c.oldLines + 1) << c.name;
            continue;
        }
        // The time stamp cannot be foreseen, so the line actually written is taken back from the
        // file to rebuild the untrimmed text, and the plain reference trims that for comparison.
        const std::string appended = before + lines.back() + "\r\n";
        EXPECT_EQ(after, runlog::NewestLinesSimple(appended, runlog::LogKeepLines)) << c.name;
        EXPECT_EQ(lines.size(), std::min<size_t>(c.oldLines + 1, runlog::LogKeepLines)) << c.name;
        EXPECT_EQ(lines.front().rfind("old line " + std::to_string(c.oldLines + 1 > 2000 ? c.oldLines - 1999 : 0) + " ", 0), 0u)
            << c.name;
    }
}

TEST_F(RunLogTest, FirstFailureIsReportedOnceAndNeverStopsTheCaller)
{
    std::vector<std::string> reports;
    runlog::SetLogErrorReporter([&reports](const std::string& text) { reports.push_back(text); });
    MakeFolder(File("record.log"));  // the log cannot be opened as a file
    OpenLog("record.log");
    // The direct call throws and does not use up the single report, which the first
    // WriteLogOrReport still makes.
    EXPECT_THROW(WriteLog("raw"), platform::FileError);
    runlog::WriteLogOrReport("first");
    runlog::WriteLogOrReport("second");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(IsOpenOrCreateError(reports[0], File("record.log"))) << reports[0];
}

TEST_F(RunLogTest, PathAtTheLimitWorksOneCharacterPastItIsAClearError)
{
    const platform::Utf8Path base = AppFolder;
    for (const size_t pathLength : {platform::kMaxPathLength, platform::kMaxPathLength + 1}) {
        // Folders of at most 100 characters, so that AppFolder + "record.log" is pathLength long.
        platform::Utf8Path folder = base;
        // The final 1 is the separator that closes the last folder. The base path must be short
        // enough for this unsigned difference to stay positive.
        size_t remaining = pathLength - base.Utf8().size() - std::string("record.log").size() - 1;
        // A full folder takes 101 characters with its separator. With 205 remaining, two such
        // folders leave 3 for the last one; stopping at 101 or less leaves at least 1, so its name
        // is never empty.
        for (; remaining > 101; remaining -= 101) {
            folder = folder.Plus(std::string(100, 'd') + platform::kPathSeparator);
            MakeFolder(folder);
        }
        folder = folder.Plus(std::string(remaining, 'd'));
        MakeFolder(folder);
        folder = folder.Plus(std::string(1, platform::kPathSeparator));
        ASSERT_EQ(folder.Plus("record.log").Utf8().size(), pathLength);
        ResetRunLogState();
        AppFolder = folder;
        std::vector<std::string> reports;
        runlog::SetLogErrorReporter([&reports](const std::string& text) { reports.push_back(text); });
        OpenLog("record.log");
        runlog::WriteLogOrReport("near the limit");
        if (pathLength <= platform::kMaxPathLength) {
            EXPECT_TRUE(reports.empty()) << reports.front();
            EXPECT_TRUE(PathExists(folder.Plus("record.log")));
        } else {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_TRUE(IsOpenOrCreateError(reports[0], folder.Plus("record.log"))) << reports[0];
            EXPECT_FALSE(PathExists(folder.Plus("record.log")));
        }
    }
}
